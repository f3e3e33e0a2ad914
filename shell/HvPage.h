#pragma once
// What every settings page shares: a titled dialog with a status line at its foot, which
// also shows the framework's errors, and the way a page loads a variable table into a binding.
#include <QDialog>

#include <QAbstractButton>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class HvException;
class HvSNMPRequest2Edits;
class HvStatusBar;
class QLayout;
struct HvSNMPVarDef;

class HvPage : public QDialog {
    Q_OBJECT
public:
    ~HvPage() override;

    HvStatusBar* StatusBar;

    // Names a widget for lookup by name.
    template <typename W>
    static W* Named(W* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }

    // The framework's error text in the status line.
    void ShowError(const HvException& e);
    // Runs a handler; a framework failure in it becomes the page's error text instead of
    // unwinding through Qt's event loop. Every handler Qt calls goes through it.
    void Guard(const std::function<void()>& handler);
    // Connects a button's click to a handler of the page, guarded. A click starts a new round
    // of the status line (also when the button is clicked by the keyboard or a program).
    template <typename Page>
    void OnClick(QAbstractButton* button, void (Page::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] {
            NewStatusRound();
            Guard([this, handler] { (static_cast<Page*>(this)->*handler)(); });
        });
    }
    void NewStatusRound();

protected:
    HvPage(QWidget* parent, const char* objectName, const QString& title);

    // Stacks the parts top to bottom with the status line under them.
    void SetBody(std::initializer_list<QLayout*> parts);
    // A page laid out by its Designer form uses the form's status bar (named "StatusBar").
    void UseFormStatusBar(HvStatusBar* formStatusBar);
    // A binding over the given table; a synchronous one waits up to ten seconds. Table lists
    // (MVT_FMV, MVT_UMV) have one key column unless keyCount says otherwise.
    std::unique_ptr<HvSNMPRequest2Edits> NewRequest(const HvSNMPVarDef* defs, std::uint8_t itemType, bool synchronous,
                                                    int keyCount = -1);
};
