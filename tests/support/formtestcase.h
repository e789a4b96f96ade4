#pragma once

#include "fakeprintbackend.h"
#include "fc1.h"
#include "homefolder.h"
#include "windowseams.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// An error box that the window showed.
struct Shown {
    QString text, caption;
};

// The test object of a test of the window through real widgets on the offscreen platform,
// printing to a fake service. Each function starts with no metrics read, a home of its
// own, the printers "Office Laser" (the default, 600 dpi) and "Photo" (300 dpi), and the
// error boxes kept in shown_; makeForm shows the window.
class FormTestCase : public QObject {
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    void makeForm();
    QString lastError() const { return shown_.isEmpty() ? QString() : shown_.last().text; }

    std::unique_ptr<TestHome> home_;
    std::shared_ptr<FakeService> service_;
    std::unique_ptr<WindowSeams> seams_;
    std::unique_ptr<TForm1> form_;
    QList<Shown> shown_;
};

// The names of the form's own controls that show, in their stacking order.
QStringList VisibleControls(const QWidget& form);

// The controls of the information screen that the window starts on.
extern const QString InfoScreen;
