#pragma once
// Home \ Information: the agent's MIB-II system group; contact, name and location are
// editable and written back together.
#include "HvPage.h"

#include <memory>

class HvSNMPRequest2Edits;
class QLineEdit;
class QPushButton;

class TFM_Information : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Information(QWidget* parent = nullptr);
    ~TFM_Information() override;

    QLineEdit* Ed_SD;
    QLineEdit* Ed_SO;
    QLineEdit* Ed_SU;
    QLineEdit* Ed_SC;
    QLineEdit* Ed_SN;
    QLineEdit* Ed_SL;
    QPushButton* Btn_Re;
    QPushButton* Btn_Sa;

    void Btn_ReClick();
    void Btn_SaClick();

private:
    void FormCreate();
    bool Refuse(const QString& title, const QString& text, QLineEdit* focus);

    std::unique_ptr<HvSNMPRequest2Edits> request_;
    bool reportGetOk_ = false;
};
