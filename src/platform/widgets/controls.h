#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <vector>

class QButtonGroup;

// A push button that Space and Enter (Return or the keypad's) press while it has
// the focus, as on a dialog.
class TButton : public QPushButton {
public:
    TButton(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

enum TUDBtnType { btNext, btPrev };

// Two vertical arrows that step a position between Min and Max, the upper arrow
// increasing it. OnClick runs after each step that changed the position, never
// at the ends. It is no tab stop; once clicked, it shows the focus, and Up and Down
// (Page Up and Page Down too) step it.
class TUpDown : public QWidget {
public:
    explicit TUpDown(QWidget* parent);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int value) { min_ = value; }
    void SetMax(int value) { max_ = value; }
    void SetPosition(int value);
    // Steps as one press of that arrow does.
    void Step(TUDBtnType button);
    // The arrow keys pressed in edit step this control, as an up-down beside its
    // edit box does; the control writes nothing into edit.
    void TakeArrowKeysOf(QWidget* edit);
    // What the control's owner shows for a position (the size in inches): a screen
    // reader's value of the control, named after what it sets ("Width").
    void DescribeWith(const QString& name, std::function<QString(int)> valueText);
    QString ValueText() const { return ValueTextAt(position_); }
    QString ValueTextAt(int position) const;

    std::function<void(TUDBtnType)> OnClick;

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether key steps the control; steps it when it does.
    bool stepFor(int key);

    QToolButton* up_;
    QToolButton* down_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    std::function<QString(int)> valueText_;
};

// A framed group of radio buttons in columns; ItemIndex is the one selected, or -1.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, QWidget* parent);
    void SetItems(const QStringList& items, int columns);
    int ItemIndex() const;
    void SetItemIndex(int index);

private:
    QButtonGroup* buttons_;
};

// Panels along the bottom edge of a window, each centred text in a lowered frame;
// the last reaches to the right end.
class TStatusBar : public QWidget {
public:
    explicit TStatusBar(QWidget* parent);
    void AddPanel(const QString& text, int width);
    QLabel* Panel(int index) const { return panels_.at(std::size_t(index)); }
    int PanelCount() const { return int(panels_.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanels();

    std::vector<QLabel*> panels_;
    std::vector<int> widths_;
};
