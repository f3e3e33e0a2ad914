#pragma once
// Tools \ System Settings: restart the device, restore its factory settings, clear its
// language pack. Each command writes only its own variable.
#include "HvPage.h"

#include <memory>

class HvSNMPRequest2Edits;
class QComboBox;
class QPushButton;

class TFM_Sytem : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Sytem(QWidget* parent = nullptr);
    ~TFM_Sytem() override;

    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Bt_LanguageClear;
    QComboBox* CB_Restart;
    QComboBox* CB_Restore;
    QComboBox* Cbox_LanguagePack;

    void Button1Click();
    void Button2Click();
    void Bt_LanguageClearClick();

private:
    // Selects the command, leaves only that item writable and asks; false when cancelled.
    bool Prepare(int item, QComboBox* combo, const char* choice, const QString& question);
    bool Write();
    void Wait(const QString& caption, const QString* line3);

    std::unique_ptr<HvSNMPRequest2Edits> request_;
};
