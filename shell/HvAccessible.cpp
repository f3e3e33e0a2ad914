// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvAccessible.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace HvAccessible {
namespace {

QChar Key(const QString& text) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (key.isEmpty()) return {};
    return QChar(key[0].key()).toUpper();
}

bool HasLetters(const QString& text) {
    for (QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// The first input control of a layout, depth first.
QWidget* FirstInput(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget(); w && IsInputControl(w)) return w;
        if (QLayout* inner = item->layout())
            if (QWidget* w = FirstInput(inner)) return w;
    }
    return nullptr;
}

// The input control a layout cell holds: the control itself, or the first of a row of
// widgets placed there together (an edit with its unit).
QWidget* FieldInput(QLayoutItem* cell) {
    if (QWidget* w = cell->widget()) {
        if (IsInputControl(w)) return w;
        return w->layout() && !qobject_cast<QGroupBox*>(w) ? FirstInput(w->layout()) : nullptr;
    }
    return cell->layout() ? FirstInput(cell->layout()) : nullptr;
}

// Caption labels beside input controls, by the layouts that place them.
QList<QPair<QLabel*, QWidget*>> LayoutPairs(QWidget* window) {
    QList<QPair<QLabel*, QWidget*>> pairs;
    const auto add = [&pairs](QLayoutItem* label, QWidget* control) {
        auto* l = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
        if (l && control && HasLetters(l->text())) pairs.append({l, control});
    };
    const QList<QLayout*> layouts = window->findChildren<QLayout*>();
    // Form rows are the surest; grids and boxes follow.
    for (QLayout* layout : layouts) {
        auto* form = qobject_cast<QFormLayout*>(layout);
        if (!form) continue;
        for (int r = 0; r < form->rowCount(); ++r) {
            QLayoutItem* field = form->itemAt(r, QFormLayout::FieldRole);
            if (!field) continue;
            add(form->itemAt(r, QFormLayout::LabelRole), FieldInput(field));
        }
    }
    for (QLayout* layout : layouts) {
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            for (int i = 0; i < grid->count(); ++i) {
                QWidget* w = FieldInput(grid->itemAt(i));
                if (!w) continue;
                int row, column, rows, columns;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                if (column > 0) add(grid->itemAtPosition(row, column - 1), w);
            }
        } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
            const bool across = box->direction() == QBoxLayout::LeftToRight;
            for (int i = 1; i < box->count(); ++i) {
                QWidget* w = box->itemAt(i)->widget();
                if (!w || !IsInputControl(w)) continue;
                auto* l = qobject_cast<QLabel*>(box->itemAt(i - 1)->widget());
                if (!l) continue;
                // A label above a field names it only when it reads as a caption; one above a
                // list is its heading.
                const bool heading = qobject_cast<QAbstractItemView*>(w) || l->text().trimmed().endsWith(u':');
                if (across || heading) add(box->itemAt(i - 1), w);
            }
        }
    }
    return pairs;
}

// The group box or tab page the control sits in, when it is the only one of its kind shown
// there: the only list, or the only input control.
QString OnlyControlTitle(QWidget* control, QWidget* window) {
    const bool list = qobject_cast<QAbstractItemView*>(control);
    for (QWidget* w = control->parentWidget(); w && w != window; w = w->parentWidget()) {
        QString title;
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            title = group->title();
        } else if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) title = tabs->tabText(tabs->indexOf(w));
        }
        if (title.isEmpty()) continue;
        int alike = 0;
        for (QWidget* child : w->findChildren<QWidget*>())
            alike += IsInputControl(child) && !child->isHidden() && (!list || qobject_cast<QAbstractItemView*>(child));
        return alike == 1 ? Caption(title) : QString();
    }
    return {};
}

}  // namespace

bool IsInputControl(const QWidget* w) {
    // The parts of a compound control or of a list (its header, its editors) are not.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p))
            return false;
    if (qobject_cast<const QHeaderView*>(w)) return false;
    if (qobject_cast<const QAbstractSlider*>(w)) return !qobject_cast<const QScrollBar*>(w);
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

QString Caption(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    plain = plain.trimmed();
    if (plain.endsWith(u':')) plain.chop(1);
    return plain.trimmed();
}

void NameControls(QWidget* window) {
    QSet<QWidget*> named;
    const auto name = [&](QWidget* control, const QString& caption) {
        if (named.contains(control) || !control->accessibleName().isEmpty() || caption.isEmpty()) return;
        control->setAccessibleName(caption);
        named.insert(control);
    };
    for (QLabel* label : window->findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy(); buddy && IsInputControl(buddy)) name(buddy, Caption(label->text()));
    // Controls the user sees first: a label beside a hidden one (a value the page only
    // carries) belongs to the shown control next to it.
    const auto pairs = LayoutPairs(window);
    for (bool hidden : {false, true}) {
        for (const auto& [label, control] : pairs) {
            if (control->isHidden() != hidden || named.contains(control) || !control->accessibleName().isEmpty() ||
                label->buddy())
                continue;
            label->setBuddy(control);
            name(control, Caption(label->text()));
        }
    }
    for (QWidget* control : window->findChildren<QWidget*>())
        if (IsInputControl(control) && control->window() == window) name(control, OnlyControlTitle(control, window));
    // A screen reader on Linux speaks a choice list by the label beside it, its own name being
    // the choice it shows: one without a caption on the form gets a hidden label with its name.
    QSet<QWidget*> labelled;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() && label->parentWidget() == label->buddy()->parentWidget()) labelled.insert(label->buddy());
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (labelled.contains(box) || box->accessibleName().isEmpty() || !IsInputControl(box) || !box->parentWidget())
            continue;
        auto* caption = new QLabel(box->accessibleName(), box->parentWidget());
        caption->setObjectName(box->objectName() + QStringLiteral("_Caption"));
        caption->hide();
        caption->setBuddy(box);
    }
}

namespace {

// Puts an access key on the caption: a free letter, first letters of words first.
QString WithMnemonic(const QString& text, QSet<QChar>& taken) {
    QList<qsizetype> order, rest;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLetterOrNumber()) continue;
        (i == 0 || !text[i - 1].isLetterOrNumber() ? order : rest).append(i);
    }
    order += rest;
    for (qsizetype i : order) {
        const QChar key = text[i].toUpper();
        if (taken.contains(key)) continue;
        taken.insert(key);
        return text.left(i) + u'&' + text.mid(i);
    }
    return text;
}

}  // namespace

void AssignMnemonics(QWidget* window) {
    QSet<QChar> taken;
    const auto note = [&taken](const QString& text) {
        if (const QChar key = Key(text); !key.isNull()) taken.insert(key);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) note(b->text());
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) note(l->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) note(g->title());
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                note(t->tabText(i));
    }
    const auto give = [&](const std::function<bool(QAbstractButton*)>& kind) {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->window() != window || !kind(b) || b->text().isEmpty() || !Key(b->text()).isNull()) continue;
            b->setText(WithMnemonic(b->text(), taken));
        }
    };
    give([](QAbstractButton* b) { return qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b); });
    give([](QAbstractButton* b) { return qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b); });
}

void AssignMnemonics(const QList<QAction*>& actions) {
    QSet<QChar> taken;
    for (QAction* a : actions)
        if (const QChar key = Key(a->text()); !key.isNull()) taken.insert(key);
    for (QAction* a : actions) {
        if (a->isSeparator() || a->text().isEmpty()) continue;
        if (Key(a->text()).isNull()) a->setText(WithMnemonic(a->text(), taken));
        if (QMenu* menu = a->menu()) AssignMnemonics(menu->actions());
    }
}

namespace {

// Where an item sits in its layout, in reading order.
int ItemOrder(QLayout* layout, int index) {
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row, column, rows, columns;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        return row * 1024 + column;
    }
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        int row;
        QFormLayout::ItemRole role;
        form->getItemPosition(index, &row, &role);
        return row * 4 + int(role);
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        const auto d = box->direction();
        if (d == QBoxLayout::RightToLeft || d == QBoxLayout::BottomToTop) return box->count() - 1 - index;
    }
    return index;
}

// The positions leading to the widget through nested layouts.
bool LayoutPath(QLayout* layout, const QWidget* w, QList<int>& path) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        path.append(ItemOrder(layout, i));
        if (item->widget() == w) return true;
        if (QLayout* inner = item->layout(); inner && LayoutPath(inner, w, path)) return true;
        path.removeLast();
    }
    return false;
}

// Reading position of a widget in the window: level by level from the window down, its
// place in its parent's layouts; a widget outside any layout follows them in creation order.
QList<QList<int>> ReadingKey(const QWidget* w, const QWidget* window) {
    QList<QList<int>> key;
    for (const QWidget* x = w; x && x != window; x = x->parentWidget()) {
        const QWidget* parent = x->parentWidget();
        QList<int> path{0};
        if (!parent || !parent->layout() || !LayoutPath(parent->layout(), x, path))
            path = {1, parent ? int(parent->children().indexOf(const_cast<QWidget*>(x))) : 0};
        key.prepend(path);
    }
    return key;
}

// A widget Tab stops at by itself, not a part of a compound control or of a list.
bool TabStop(const QWidget* w, const QWidget* window) {
    if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) return false;
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p))
            return false;
    return true;
}

}  // namespace

void SetReadingTabOrder(QWidget* window) {
    QList<QPair<QList<QList<int>>, QWidget*>> stops;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (TabStop(w, window)) stops.append({ReadingKey(w, window), w});
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].second, stops[i].second);
}

void Prepare(QWidget* window) {
    NameControls(window);
    AssignMnemonics(window);
    SetReadingTabOrder(window);
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

}  // namespace HvAccessible
