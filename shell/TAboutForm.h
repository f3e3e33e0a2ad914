// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Help \ About: the module's name and release; Shift+Alt+F3 on the OK button shows the build tag.
#include <QDialog>

#include <memory>
#include <vector>

struct HvSNMPVarDef;
namespace Ui {
class AboutForm;
}

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
    ~TAboutForm() override;

    // Every variable table the page reads or writes: none.
    static std::vector<const HvSNMPVarDef*> VarTables();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::AboutForm> ui_;
};
