// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvPageWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

// One wait in progress. It lives on Wait's stack, and frames_ points to it only while its loop
// runs. If the loop ends without Done, a Cancel or a close, the default Abandoned outcome is what
// Wait returns. The note and its text are held by QPointer because they are children of a host
// window that may be destroyed first.
struct HvPageWait::Frame {
    QEventLoop loop;
    QPointer<QWidget> window;  // the owner's window
    QPointer<QWidget> modal;   // the modal window when the wait began
    bool shownAtStart = false;
    Outcome outcome = Outcome::Abandoned;
    std::string peer;
    QElapsedTimer clock;
    QPointer<QFrame> note;
    QPointer<QLabel> text;
};

namespace {

// The event types dropped during a wait. Show and Hide are handled apart, and paint, timer and
// network events are not listed, so windows still repaint and replies still arrive.
bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The nearest window the user sees: the page itself, or while it is still opening, the
// window it opens from.
QWidget* NoteHost(QWidget* window) {
    // Climbs from the window through the windows of its parents, and the first visible one hosts
    // the note. For example, a page that has not yet shown uses the main window it opens from.
    // When none is visible it falls back to the active window, which may be null.
    for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->isVisible()) return w;
    return QApplication::activeWindow();
}

QString NoteText(const std::string& peer, qint64 ms) {
    // Whole seconds, truncated: 2,999 ms elapsed shows "2 s".
    return QStringLiteral("Waiting for %1 \u2026 %2 s").arg(QString::fromStdString(peer)).arg(ms / 1000);
}

}  // namespace

// A filter on the application sees every event of every object before delivery.
HvPageWait::HvPageWait() {
    qApp->installEventFilter(this);
    Install(this);
}

HvPageWait::~HvPageWait() {
    // Takes itself out only while it is still the installed waiter, so a waiter installed later
    // stays in place.
    if (Current() == this) Install(nullptr);
}

QWidget* HvPageWait::Note() const { return frames_.empty() ? nullptr : frames_.back()->note.data(); }

bool HvPageWait::Closed(const QWidget* window) {
    // Entries whose window was destroyed are dropped first. A null window never counts as closed.
    closed_.erase(std::remove_if(closed_.begin(), closed_.end(), [](const QPointer<QWidget>& w) { return !w; }),
                  closed_.end());
    return window &&
           std::any_of(closed_.begin(), closed_.end(), [window](const QPointer<QWidget>& w) { return w == window; });
}

QWidget* HvPageWait::WindowOf(const Subject& subject) {
    // A subject whose owner is not a widget, or is gone, has no window, so closing cannot abandon
    // its wait; only completion or Cancel ends it.
    auto* owner = qobject_cast<QWidget*>(subject.Owner.data());
    return owner ? owner->window() : nullptr;
}

bool HvPageWait::Abandons(const Subject& subject) { return Closed(WindowOf(subject)); }

HvSnmpWaiter::Outcome HvPageWait::Wait(const Subject& subject, Exchange& exchange) {
    QWidget* window = WindowOf(subject);
    // Tested before Done, so a closed page gets Abandoned even for an exchange that has already
    // finished.
    if (Closed(window)) return Outcome::Abandoned;
    if (exchange.Done) return Outcome::Finished;

    Frame frame;
    frame.window = window;
    frame.shownAtStart = window && window->isVisible();
    frame.modal = QApplication::activeModalWidget();
    frame.peer = subject.Peer;
    frame.clock.start();
    // Wake refers to this frame on the stack, so it is cleared after the loop, before the frame
    // dies.
    exchange.Wake = [&frame] { frame.loop.quit(); };
    QTimer note;
    note.setSingleShot(true);
    // The first timeout shows the note. After that, each timeout re-arms to the next whole second
    // of the clock: at 1,030 ms elapsed the next tick comes 970 ms later, so the count never
    // drifts.
    connect(&note, &QTimer::timeout, this, [this, &frame, &note] {
        ShowNote(frame);
        // From now on the note counts the seconds.
        note.setSingleShot(false);
        note.start(1000 - static_cast<int>(frame.clock.elapsed() % 1000));
    });
    note.start(NoteDelayMs);

    // A wait started from inside another wait's loop pushes on top. Its loop must end before the
    // outer exec can return, so pop_back removes this very frame.
    frames_.push_back(&frame);
    frame.loop.exec();
    frames_.pop_back();
    exchange.Wake = nullptr;
    // The note's host outlives the wait, so the note is deleted here. If no note was shown, this
    // deletes null, which does nothing.
    delete frame.note.data();
    // A finished exchange wins over a Cancel or a close recorded in outcome.
    if (exchange.Done) return Outcome::Finished;
    // Not cancelled nor closed: the program is quitting and every event loop ends.
    return frame.outcome;
}

void HvPageWait::ShowNote(Frame& frame) {
    // The note is built once per wait, on the first timeout; later ticks only update its text and
    // centre it again.
    if (!frame.note) {
        QWidget* host = NoteHost(frame.window);
        if (!host) return;
        auto* note = new QFrame(host);
        note->setObjectName(QStringLiteral("WaitNote"));
        note->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        note->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(note);
        auto* text = new QLabel(note);
        text->setObjectName(QStringLiteral("WaitNoteText"));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), note);
        cancel->setObjectName(QStringLiteral("WaitNoteCancel"));
        cancel->setAccessibleDescription(QStringLiteral("Stops waiting; the page reports a time-out"));
        layout->addWidget(text);
        layout->addWidget(cancel);
        // The note is the connection's context, so the connection dies with the note, which is
        // deleted before the frame leaves scope.
        connect(cancel, &QPushButton::clicked, note, [&frame] {
            frame.outcome = Outcome::Cancelled;
            frame.loop.quit();
        });
        frame.note = note;
        frame.text = text;
        // The wait cursor says nothing can be clicked; now Cancel can.
        if (QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
    }
    frame.text->setText(NoteText(frame.peer, frame.clock.elapsed()));
    frame.note->setAccessibleName(frame.text->text());
    frame.note->adjustSize();
    QWidget* host = frame.note->parentWidget();
    // The note is centred again on each tick, because the text width changes and the host may have
    // been resized.
    frame.note->move((host->width() - frame.note->width()) / 2, (host->height() - frame.note->height()) / 2);
    frame.note->raise();
    frame.note->show();
}

// Matches the note of any wait in progress or anything inside it, so an outer wait's Cancel stays
// clickable under an inner wait.
bool HvPageWait::InNote(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget) return false;
    return std::any_of(frames_.begin(), frames_.end(), [widget](const Frame* f) {
        return f->note && (f->note == widget || f->note->isAncestorOf(widget));
    });
}

bool HvPageWait::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A window shown again may wait again. Show is never consumed.
    if (type == QEvent::Show) {
        closed_.erase(std::remove_if(closed_.begin(), closed_.end(),
                                     [watched](const QPointer<QWidget>& w) { return w.data() == watched; }),
                      closed_.end());
        return false;
    }
    // With no wait in progress, every event passes.
    if (frames_.empty()) return false;
    if (type == QEvent::Hide) {
        // Closed (not minimized) while it waited: its waits end and it hears nothing more.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only top-level windows that are really invisible after the Hide count; a Hide that
        // leaves isVisible() true, as on minimizing, does not.
        if (!widget || !widget->isWindow() || widget->isVisible()) return false;
        for (Frame* f : frames_)
            if (f->window == widget && f->shownAtStart) {
                f->outcome = Outcome::Abandoned;
                f->loop.quit();
                if (!Closed(widget)) closed_.emplace_back(widget);
            }
        return false;
    }
    if (!IsInput(type) || !watched->isWidgetType() || InNote(watched)) return false;
    // A message box that opened meanwhile (a failure reported by an answer) must be answerable,
    // or the wait under it could never end.
    QWidget* modal = QApplication::activeModalWidget();
    // Compared with the modal window active when the innermost wait began, so a modal that was
    // already up stays blocked and only a newly opened one gets input.
    if (modal && modal != frames_.back()->modal && static_cast<QWidget*>(watched)->window() == modal) return false;
    // A shortcut taken over by the focus widget is not triggered; its key press then ends here.
    if (type == QEvent::ShortcutOverride) event->accept();
    // Consumed: the target never sees the input.
    return true;
}
