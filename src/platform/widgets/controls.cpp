/*
 * Draws and drives small Qt widgets: a push button, a pair of stepping arrows, a framed radio
 * group and a bar of panels. Arrow clicks, keys pressed on the up-down and keys taken from a
 * neighbouring edit box all end in TUpDown::Step, which moves the position, runs the owner's
 * OnClick and then tells a screen reader. The child widgets are deleted by Qt with their parent.
 */
#include "controls.h"

#include "application.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {
// An arrow held down clicks again after 400 ms and then every 80 ms, about 12 steps a second.
constexpr int autoRepeatDelayMs = 400;
constexpr int autoRepeatIntervalMs = 80;
constexpr int focusFramePixels = 1;

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    // The arrow refuses the focus, so Qt passes a click's focus on to the up-down, whose policy
    // accepts it.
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

// As QPushButton paints, but the caption in the button's own direction: Qt lays it out in
// the application's, which a right-to-left language turns ("Printer Setup  .1").
void TButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setLayoutDirection(layoutDirection());
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButton, option);
}

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), up_(arrowButton(this, Qt::UpArrow)),
      down_(arrowButton(this, Qt::DownArrow)) {
    setFocusPolicy(Qt::ClickFocus);
    connect(up_, &QToolButton::clicked, this, [this] { Step(btNext); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(btPrev); });
}

// Silent, unlike Step: neither OnClick nor a screen reader hears of it. The range must be set
// first: with the default 0 to 100, 150 is stored as 100 and a later SetMax does not bring it
// back.
void TUpDown::SetPosition(int value) {
    position_ = std::clamp(value, min_, max_);
}

void TUpDown::Step(TUDBtnType button) {
    const int next = std::clamp(position_ + (button == btNext ? 1 : -1), min_, max_);
    if (next == position_)
        return;
    // Stored before OnClick runs, so that the handler reads the new position.
    position_ = next;
    if (OnClick)
        Guarded([&] { OnClick(button); });
    // Comes after OnClick, so the value announced includes whatever the handler changed. A text
    // that is no number is announced as 0.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, ValueText().toDouble());
        QAccessible::updateAccessibility(&changed);
    }
}

// "Width" gives "Width up-down", "Increase width" and "Decrease width".
void TUpDown::DescribeWith(const QString& name, std::function<QString(int)> valueText) {
    setAccessibleName(name + " up-down");
    up_->setAccessibleName("Increase " + name.toLower());
    down_->setAccessibleName("Decrease " + name.toLower());
    valueText_ = std::move(valueText);
}

QString TUpDown::ValueTextAt(int position) const {
    return valueText_ ? valueText_(position) : QString::number(position);
}

void TUpDown::TakeArrowKeysOf(QWidget* edit) {
    edit->installEventFilter(this);
}

bool TUpDown::stepFor(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        Step(btNext);
        // True even at the end of the range, where Step does nothing: the key still counts as
        // used.
        return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        Step(btPrev);
        return true;
    default:
        return false;
    }
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // True keeps the key from the edit box. Shift+Up, say, stays with the box; arrows on the
    // numeric keypad carry KeypadModifier and must be let through here.
    return key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier
               ? stepFor(key->key())
               : false;
}

void TUpDown::keyPressEvent(QKeyEvent* event) {
    if (!stepFor(event->key()))
        QWidget::keyPressEvent(event);
}

void TUpDown::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void TUpDown::resizeEvent(QResizeEvent*) {
    // A frame's width all round stays free for the focus frame.
    const QRect inside =
        rect().adjusted(focusFramePixels, focusFramePixels, -focusFramePixels, -focusFramePixels);
    // An odd pixel goes to the lower arrow: 25 high leaves 23 inside, split 11 and 12.
    const int upper = inside.height() / 2;
    up_->setGeometry(inside.x(), inside.y(), inside.width(), upper);
    down_->setGeometry(inside.x(), inside.y() + upper, inside.width(), inside.height() - upper);
}

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    setFocusPolicy(Qt::TabFocus);
    // Becomes the group's layout, which SetItems casts back to a grid.
    new QGridLayout(this);
}

void TRadioGroup::SetItems(const QStringList& items, int columns) {
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], this);
        // The button's id is its item index, which ItemIndex and SetItemIndex rely on.
        buttons_->addButton(radio, i);
        // Filled row by row: with 2 columns, item 3 lands in row 1, column 1. columns must not be
        // 0.
        grid->addWidget(radio, i / columns, i % columns);
    }
}

int TRadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    // An index without a button, -1 included, leaves the selection as it is.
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
    // Kept in step with panels_: layoutPanels reads both by the same index.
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
        // With widths 100 and 50 in a bar of 400, the last panel gets 300; in a bar of 120 it
        // keeps its 50 and is cut off at the edge.
        const int width = last ? std::max(widths_[i], this->width() - left) : widths_[i];
        panels_[i]->setGeometry(left, 0, width, height());
        left += width;
    }
}
