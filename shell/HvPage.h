// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every settings page shares: a titled dialog with a status line at its foot, which
// also shows the framework's errors, and the way a page loads a variable table into a binding.
// When first shown it names its controls for screen readers and gives its buttons access keys
// (HvAccessible); Escape closes it, and Enter presses only a button that has the focus, never
// Save from inside a field.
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

// Where a window of the given size is best placed around topLeft: moved as little as needed
// to lie on its screen's available area, frame included.
QPoint OnScreen(const QWidget* window, QPoint topLeft);

class HvPage : public QDialog {
    Q_OBJECT
public:
    ~HvPage() override;

    // The first show opens the page at its natural size, as far as the screen allows.
    void setVisible(bool visible) override;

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

    // A label whose text is markup of the page's own making carries this property (true);
    // every other label of a page shows its text as plain text, whatever the device sent.
    static constexpr const char* RichTextProperty = "hvRichText";

protected:
    HvPage(QWidget* parent, const char* objectName, const QString& title);
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Stacks the parts top to bottom with the status line under them; as with a form, the parts
    // scroll on a screen too small for them, but for a last part of buttons only.
    void SetBody(std::initializer_list<QLayout*> parts);
    // A page laid out by its Designer form uses the form's status bar (named "StatusBar").
    // The form's body then scrolls when the screen is too small for it, while its button row
    // and the status line stay in view.
    void UseFormStatusBar(HvStatusBar* formStatusBar);
    // A binding over the given table; a synchronous one waits up to ten seconds. Table lists
    // (MVT_FMV, MVT_UMV) have one key column unless keyCount says otherwise.
    std::unique_ptr<HvSNMPRequest2Edits> NewRequest(const HvSNMPVarDef* defs, std::uint8_t itemType, bool synchronous,
                                                    int keyCount = -1);

private:
    void MakeLabelsPlain();
    void ScrollBody();
    // The page's natural size, as far as the screen allows, and on the screen.
    void FitScreen();

    bool shown_ = false;
    QSize fittedSize_;
};
