#pragma once
// Help \ About: the module's name and release; Shift+Alt+F3 on the OK button shows the build tag.
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* La_FwVer;
    QLabel* Label4;
    QPushButton* BT_Ok;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
