/*
 * Gives assistive tools a fuller description of some controls. InstallAccessibleControls registers
 * controlFactory with Qt, which calls it when an object needs an accessible interface; the factory
 * picks one by the object's type and state. The two classes here keep no state of their own: they
 * read the live control at each call, and changes go through the control's own methods.
 */
#include "accessible.h"

#include "controls.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <cmath>

namespace {

// An up-down: a spin button whose value is the text its owner shows for it, stepped
// by its two actions as by its arrows.
class AccessibleUpDown : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleUpDown(TUpDown* upDown) : QAccessibleWidget(upDown, QAccessible::SpinBox) {}

    // Qt finds the optional interfaces only through this call. The cast matters because the value
    // interface is a second base class, at another address than the object itself.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return upDown()->ValueText();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return upDown()->ValueText().toDouble(); }
    // To the position whose value is nearest, one step at a time, as the arrows go: the
    // owner follows each step as it follows a click.
    void setCurrentValue(const QVariant& value) override {
        TUpDown* control = upDown();
        const double wanted = value.toDouble();
        // Compares the shown values, not the positions. If positions 0 to 4 show 0, 0.25, 0.5,
        // 0.75 and 1, then 0.6 is 0.1 away from 0.5 and 0.15 from 0.75, so position 2 is chosen.
        // On a tie the lower position stays, as only a strictly nearer one replaces it.
        int target = control->Min();
        for (int p = control->Min(); p <= control->Max(); ++p)
            if (std::abs(control->ValueTextAt(p).toDouble() - wanted) <
                std::abs(control->ValueTextAt(target).toDouble() - wanted))
                target = p;
        while (control->Position() != target) {
            const int before = control->Position();
            control->Step(target > before ? btNext : btPrev);
            // A step that does not move the position would otherwise repeat forever.
            if (control->Position() == before)
                return;
        }
    }
    QVariant maximumValue() const override {
        return upDown()->ValueTextAt(upDown()->Max()).toDouble();
    }
    QVariant minimumValue() const override {
        return upDown()->ValueTextAt(upDown()->Min()).toDouble();
    }
    // One step of the arrows: the texts are rounded (3.0625 shows as 3.062), the ends are
    // not.
    QVariant minimumStepSize() const override {
        const TUpDown* control = upDown();
        // With positions 0 to 16 showing 3 to 4, the step is 1 / 16 = 0.0625, where the first two
        // texts would give 0.062. Equal ends give 0 instead of a division by zero.
        const int steps = control->Max() - control->Min();
        return steps > 0 ? (maximumValue().toDouble() - minimumValue().toDouble()) / steps : 0.0;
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
    // The cast holds because controlFactory makes this class only for a TUpDown.
    TUpDown* upDown() const { return static_cast<TUpDown*>(widget()); }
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
