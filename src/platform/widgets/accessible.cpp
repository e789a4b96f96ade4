#include "accessible.h"

#include "controls.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Text that a screen reader can read, not select or edit: the Text interface of a
// control whose text is text().
class ReadOnlyText : public QAccessibleTextInterface {
public:
    virtual QString shownText() const = 0;

    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        return shownText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shownText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }
};

// An up-down: a spin button stepped by its two actions as by its arrows, whose value is
// on the grid of its steps between the values its owner shows at the ends (3.0625 for
// the position that shows "3.062"), and whose text is the one its owner shows, as a
// spin box's is.
class AccessibleUpDown : public QAccessibleWidget,
                         public QAccessibleValueInterface,
                         public ReadOnlyText {
public:
    explicit AccessibleUpDown(TUpDown* upDown) : QAccessibleWidget(upDown, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return upDown()->ValueText();
        return QAccessibleWidget::text(kind);
    }
    using ReadOnlyText::text;
    QString shownText() const override { return upDown()->ValueText(); }

    QVariant currentValue() const override { return valueAt(upDown()->Position()); }
    // To the position whose value is nearest, one step at a time, as the arrows go: the
    // owner follows each step as it follows a click.
    void setCurrentValue(const QVariant& value) override {
        TUpDown* control = upDown();
        const double step = minimumStepSize().toDouble();
        if (step <= 0)
            return;
        const double steps = std::round((value.toDouble() - ends().first) / step);
        const int target = std::clamp(control->Min() + int(std::clamp(steps, 0.0, 1e6)),
                                      control->Min(), control->Max());
        while (control->Position() != target) {
            const int before = control->Position();
            control->Step(target > before ? btNext : btPrev);
            if (control->Position() == before)
                return;
        }
    }
    QVariant maximumValue() const override { return ends().second; }
    QVariant minimumValue() const override { return ends().first; }
    // One step of the arrows: the texts are rounded (3.0625 shows as 3.062), the ends are
    // not.
    QVariant minimumStepSize() const override {
        const TUpDown* control = upDown();
        const int steps = control->Max() - control->Min();
        return steps > 0 ? (ends().second - ends().first) / steps : 0.0;
    }

    QStringList actionNames() const override {
        return {increaseAction(), decreaseAction(), setFocusAction()};
    }
    // Names other than the three listed in actionNames do nothing.
    void doAction(const QString& action) override {
        if (action == increaseAction())
            upDown()->Step(btNext);
        else if (action == decreaseAction())
            upDown()->Step(btPrev);
        else if (action == setFocusAction())
            upDown()->setFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TUpDown* upDown() const { return static_cast<TUpDown*>(widget()); }
    std::pair<double, double> ends() const {
        return {upDown()->ValueTextAt(upDown()->Min()).toDouble(),
                upDown()->ValueTextAt(upDown()->Max()).toDouble()};
    }
    double valueAt(int position) const {
        return ends().first + (position - upDown()->Min()) * minimumStepSize().toDouble();
    }
};

// A read-only edit box: text that can be read and selected, not edited.
class AccessibleReadOnlyEdit : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleReadOnlyEdit(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The role is still that of an editable text, so these flags are what tells a screen reader
    // that it cannot be changed.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(kind);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection, so only index 0 can have a range; otherwise both
        // offsets are 0. The end offset is the position after the last selected character.
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override {
        // QLineEdit takes a start and a length: offsets 2 to 5 become start 2, length 3.
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        // The end is exclusive here too: 2 to 5 of "abcdef" is "cde".
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

// Returning null leaves the object to Qt's other factories, so ordinary controls keep their usual
// description.
QAccessibleInterface* controlFactory(const QString&, QObject* object) {
    if (auto* upDown = dynamic_cast<TUpDown*>(object))
        return new AccessibleUpDown(upDown);
    if (auto* bar = dynamic_cast<TStatusBar*>(object))
        return new QAccessibleWidget(bar, QAccessible::StatusBar);
    // A plain top-level widget is the program's main window: a frame, as desktops show
    // one, where Qt would make it a filler.
    auto* widget = qobject_cast<QWidget*>(object);
    // Comparing the meta-object for equality leaves out subclasses that declare their own, such as
    // QDialog, which a cast alone would let through.
    if (widget && widget->isWindow() && widget->metaObject() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    auto* edit = qobject_cast<QLineEdit*>(object);
    // Read-only is checked when the interface is made; an editable box keeps Qt's own interface.
    if (edit && edit->isReadOnly())
        return new AccessibleReadOnlyEdit(edit);
    return nullptr;
}

} // namespace

void InstallAccessibleControls() {
    // A static local is initialised once, so later calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    (void)installed;
}
