#pragma once
// Tools \ System Settings: restart the device, restore its factory settings, clear its
// language pack. Each command writes only its own variable.
#include <QDialog>

#include <memory>

class HvSNMPRequest2Edits;
class HvStatusBar;
class QComboBox;
class QPushButton;

class TFM_Sytem : public QDialog {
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
    HvStatusBar* StatusBar;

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
