#include "controls.h"

#include "application.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>

namespace {
constexpr int autoRepeatDelayMs = 400;
constexpr int autoRepeatIntervalMs = 80;

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(autoRepeatDelayMs);
    button->setAutoRepeatInterval(autoRepeatIntervalMs);
    return button;
}
} // namespace

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // Outside a dialog, Qt lets only an auto-default button take Enter.
    setAutoDefault(true);
}

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), up_(arrowButton(this, Qt::UpArrow)),
      down_(arrowButton(this, Qt::DownArrow)) {
    setFocusPolicy(Qt::ClickFocus);
    connect(up_, &QToolButton::clicked, this, [this] { Step(btNext); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(btPrev); });
}

void TUpDown::SetPosition(int value) {
    position_ = std::clamp(value, min_, max_);
}

void TUpDown::Step(TUDBtnType button) {
    const int next = std::clamp(position_ + (button == btNext ? 1 : -1), min_, max_);
    if (next == position_)
        return;
    position_ = next;
    if (OnClick)
        Guarded([&] { OnClick(button); });
}

void TUpDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        Step(btNext);
    else if (event->key() == Qt::Key_Down)
        Step(btPrev);
    else
        QWidget::keyPressEvent(event);
}

void TUpDown::resizeEvent(QResizeEvent*) {
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    setFocusPolicy(Qt::TabFocus);
    new QGridLayout(this);
}

void TRadioGroup::SetItems(const QStringList& items, int columns) {
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], this);
        buttons_->addButton(radio, i);
        grid->addWidget(radio, i / columns, i % columns);
    }
}

int TRadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = buttons_->button(index))
        button->setChecked(true);
}

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TStatusBar::AddPanel(const QString& text, int width) {
    auto* panel = new QLabel(text, this);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_.push_back(panel);
    widths_.push_back(width);
    layoutPanels();
}

void TStatusBar::resizeEvent(QResizeEvent*) {
    layoutPanels();
}

void TStatusBar::layoutPanels() {
    int left = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        const int width = last ? std::max(widths_[i], this->width() - left) : widths_[i];
        panels_[i]->setGeometry(left, 0, width, height());
        left += width;
    }
}
