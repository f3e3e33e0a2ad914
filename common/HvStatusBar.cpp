#include "HvStatusBar.h"

HvStatusBar::HvStatusBar(QWidget* parent) : QStatusBar(parent), simpleLabel_(new QLabel(this)) {
    setSizeGripEnabled(false);
    simpleLabel_->setObjectName(QStringLiteral("SimpleText"));
    addWidget(simpleLabel_, 1);
}

void HvStatusBar::SetSimplePanel(bool simple) {
    simple_ = simple;
    simpleLabel_->setVisible(simple);
    for (QLabel* p : panels_)
        p->setVisible(!simple);
}

void HvStatusBar::SetSimpleText(const QString& text) { simpleLabel_->setText(text); }

QString HvStatusBar::SimpleText() const { return simpleLabel_->text(); }

QLabel* HvStatusBar::AddPanel(int width) {
    auto* panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("Panel%1").arg(panels_.size()));
    panel->setFrameShape(QFrame::StyledPanel);
    if (width > 0) panel->setFixedWidth(width);
    addWidget(panel, width > 0 ? 0 : 1);
    panels_.append(panel);
    // A bar given panels shows them until it is switched back to its simple text.
    SetSimplePanel(false);
    return panel;
}

bool HvStatusBar::IsPanel(const QObject* object) const {
    for (QLabel* p : panels_)
        if (p == object) return true;
    return false;
}
