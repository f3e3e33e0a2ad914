#include "TAboutForm.h"

#include "HvFrontPanel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Label1(new QLabel(QStringLiteral("Tarvo") + QStringLiteral(" Management Module"), this)),
      Label2(new QLabel(QStringLiteral("Release Version:"), this)),
      La_FwVer(new QLabel(QStringLiteral("v1.20"), this)),
      Label4(new QLabel(QStringLiteral("R47(2010/05/11)"), this)),
      BT_Ok(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Help\\About"));
    Label4->hide();
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.3);
    Label1->setFont(title);

    auto* picture = new HvFrontPanel(this);
    picture->setEnabled(false);  // a picture only; its lamps stay undrawn

    auto* layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 1, 3, Qt::AlignHCenter);
    layout->addWidget(Label1, 1, 0, 1, 3, Qt::AlignHCenter);
    layout->addWidget(Label2, 2, 0, Qt::AlignRight);
    layout->addWidget(La_FwVer, 2, 1, Qt::AlignLeft);
    layout->addWidget(Label4, 3, 0, 1, 3, Qt::AlignHCenter);
    layout->addWidget(BT_Ok, 4, 1, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    BT_Ok->setDefault(true);
    BT_Ok->installEventFilter(this);
    connect(BT_Ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BT_Ok && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F3 &&
            (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) == (Qt::ShiftModifier | Qt::AltModifier))
            Label4->show();
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::showEvent(QShowEvent* event) {
    if (parentWidget()) move(parentWidget()->window()->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
