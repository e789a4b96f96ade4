"""What a screen reader finds in the running window, through AT-SPI.

    accessibility.py APPLICATION

The window is a frame; every control has a name of its own, its role and its
states; the up-downs are spin buttons with a value that their Increase action
steps and that can be set, by steps of a sixteenth, as the size box beside them
and the counts show. Prints one line per fault and exits 1 when there is any.
"""
import sys
import time

import pyatspi

# Name -> role, with the states each must have and must not have.
CONTROLS = {
    "Lanternfold logo": ("image", set(), set()),
    "Exit": ("push button", {"focusable"}, set()),
    "4. Print": ("push button", {"focusable"}, set()),
    "Status bar": ("status bar", set(), set()),
    "2.  Cookie Size in inches:": ("label", set(), set()),
    "Width": ("text", {"read only", "focusable"}, {"editable"}),
    "Width up-down": ("spin button", set(), {"editable"}),
    "Length": ("text", {"read only", "focusable"}, {"editable"}),
    "Length up-down": ("spin button", set(), {"editable"}),
    "1. Printer Setup": ("push button", {"focusable"}, set()),
    "Cookies across": ("text", {"read only"}, {"editable"}),
    "Cookies down": ("text", {"read only"}, {"editable"}),
    "Ad": ("text", set(), set()),
    "Continue": ("push button", set(), set()),
    "3. Kind of Tag": ("panel", set(), set()),
    "Instructions": ("text", {"read only"}, {"editable"}),
    "Print Tabs": ("check box", {"checked", "focusable"}, set()),
    "3. Select Print Color": ("push button", {"focusable"}, set()),
}
# The two labels beside the size boxes share the boxes' names: the box is labelled
# by them. They are told apart by role.
LABELS = {"Width", "Length"}


def application(name, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.2)
    return None


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def main():
    app = application(sys.argv[1])
    if app is None:
        print("the application did not appear on the accessibility bus")
        return 1
    window = app[0]
    faults = []
    if window.getRoleName() != "frame":
        faults.append("the window is a %s, not a frame" % window.getRoleName())
    found = {}
    for child in window:
        name, role = child.name, child.getRoleName()
        if not name:
            faults.append("a %s without a name" % role)
            continue
        if role == "label" and name in LABELS:
            continue
        if name in found:
            faults.append("two controls named %r" % name)
        found[name] = child
    for name, (role, present, absent) in CONTROLS.items():
        node = found.get(name)
        if node is None:
            faults.append("no control named %r" % name)
            continue
        if node.getRoleName() != role:
            faults.append("%r is a %s, not a %s" % (name, node.getRoleName(), role))
        have = states(node)
        for state in present - have:
            faults.append("%r is not %s" % (name, state))
        for state in absent & have:
            faults.append("%r is %s" % (name, state))
    for name in set(found) - set(CONTROLS):
        faults.append("an unexpected control %r" % name)
    for child in window:
        for inner in child:
            if inner is not None and inner.getRoleName() == "push button" and not inner.name:
                faults.append("an arrow of %r without a name" % child.name)

    spin = found.get("Width up-down")
    box = found.get("Width")
    if spin is not None and box is not None:
        value = spin.queryValue()
        if (value.minimumValue, value.currentValue, value.maximumValue) != (0.5, 3.0, 8.0):
            faults.append("the width's value is %s within %s..%s" % (
                value.currentValue, value.minimumValue, value.maximumValue))
        action = spin.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Increase" not in names or "Decrease" not in names:
            faults.append("the width up-down offers %s" % names)
        else:
            action.doAction(names.index("Increase"))
            end = time.time() + 5
            while time.time() < end and text_of(box) != "3.062":
                time.sleep(0.1)
            # The value is on the grid of sixteenths, the text as the box shows it.
            if text_of(box) != "3.062" or abs(value.currentValue - 3.0625) > 1e-9:
                faults.append("after Increase the width box reads %r and the value is %s" % (
                    text_of(box), value.currentValue))
            if text_of(spin) != "3.062":
                faults.append("after Increase the width up-down's text is %r" % text_of(spin))
            counts = text_of(found["Cookies down"])
            if not counts.startswith("Cookies Down = "):
                faults.append("the down count reads %r" % counts)
        if abs(value.minimumIncrement - 0.0625) > 1e-9:
            faults.append("the width's smallest step is %s" % value.minimumIncrement)
        # A value set as a screen reader sets it moves the up-down as its arrows do: the
        # box and the counts follow.
        down = text_of(found["Cookies down"])
        value.currentValue = 6.0
        end = time.time() + 5
        while time.time() < end and text_of(box) != "6.000":
            time.sleep(0.1)
        if text_of(box) != "6.000" or abs(value.currentValue - 6.0) > 1e-9:
            faults.append("after setting 6 the width box reads %r and the value is %s" % (
                text_of(box), value.currentValue))
        if text_of(found["Cookies down"]) == down:
            faults.append("after setting the width 6 the down count still reads %r" % down)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
