// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typing filter and leave-the-edit validation for single-line edits, driven by a format
// specifier such as "%u", "%s{l8}" or "%n.{l4fnn0x255}". The constraint takes over the edit's
// change and exit handlers (HvEditHandlers), calls the ones it replaced, and gives them back
// when the edit is removed or the constraint is destroyed.
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "HvEditHandlers.h"

class HvEditConstraint;

struct _EditConstraint_s {
    enum LengthFlags : quint16 { AutoAdvance = 1, Fixed = 2, NotEmpty = 4 };

    QPointer<QLineEdit> edit;
    char type = 's';
    QChar delimiter;
    double minimum = 0;
    double maximum = 0;
    qint32 length = 0;
    quint16 lengthFlags = 0;
    QChar exitCharacter;  // null = none
    QString lastValidText;
    HvEditHandlers::Handler savedChange;
    HvEditHandlers::Handler savedExit;
    int width = 0;  // w option; applied when greater than 0
    // The constraint the record works for; none once removed, when the handlers it installed
    // (still held by a constraint added later to the same edit) only pass on to the saved ones.
    HvEditConstraint* constraint = nullptr;
};

class HvEditConstraint {
public:
    HvEditConstraint(QWidget* owner, bool rememberValid);
    ~HvEditConstraint();
    HvEditConstraint(const HvEditConstraint&) = delete;
    HvEditConstraint& operator=(const HvEditConstraint&) = delete;

    // Raises HvException -2 for a malformed specifier; the edit is then left untouched.
    void AddSpecifier(const QString& specifier, QLineEdit* edit);
    // Splits a format of several specifiers and gives each the next edit of the list.
    void AddFormat(const QString& format, const std::vector<QLineEdit*>& edits);
    void Remove(QLineEdit* edit);
    void SetOwner(QWidget* owner) { owner_ = owner; }
    QWidget* Owner() const { return owner_; }
    void SaveText(QLineEdit* edit);

    bool RememberValid() const { return rememberValid_; }
    const _EditConstraint_s* Find(const QLineEdit* edit) const;
    int Count() const { return int(records_.size()); }

    // Parses a specifier into a record (edit and handlers left empty); raises -2.
    static _EditConstraint_s Parse(const QString& specifier);
    // The specifiers of a format, each one checked by Parse; raises -2.
    static QStringList SplitFormat(const QString& format);

private:
    struct Hook;

    void OnChange(_EditConstraint_s& r);
    void OnExit(_EditConstraint_s& r);
    void Fail(_EditConstraint_s& r, const QString& message);
    void FocusNext(QLineEdit* edit);
    void Detach(_EditConstraint_s& r);

    QPointer<QWidget> owner_;
    bool rememberValid_;
    // Shared with the handlers installed on the edits, which may outlive this object.
    std::vector<std::shared_ptr<_EditConstraint_s>> records_;
};
