/*
 * Surrounds each form test with fresh seams, a home and two fake printers, which Qt Test sets up
 * through init and drops through cleanup. The test calls makeForm itself, so it can change the
 * service first.
 */
#include "formtestcase.h"

#include "metrics.h"
#include "platform/core/printer.h"

#include <QtTest>

void FormTestCase::init() {
    // The program starts with no metrics read.
    SetMetrics({});
    shown_.clear();
    seams_ = std::make_unique<WindowSeams>();
    seams_->UseErrorBox([this](const std::string& text, const std::string& caption) {
        shown_.append({QString::fromStdString(text), QString::fromStdString(caption)});
    });
    home_ = std::make_unique<TestHome>();
    service_ = InstallFakeService({{"Office Laser", 600, 600, 4800, 6400}, {"Photo", 300, 300}},
                                  "Office Laser");
}

void FormTestCase::makeForm() {
    RespondWhilePrinting(Printer());
    form_ = std::make_unique<TForm1>();
    form_->show();
    // A failed QVERIFY returns from makeForm only; the calling test function goes on.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void FormTestCase::cleanup() {
    // The form goes first, while the seams and the home it ran with still exist.
    form_.reset();
    seams_.reset();
    home_.reset();
}

QStringList VisibleControls(const QWidget& form) {
    QStringList names;
    for (const QWidget* child : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(&form))
            names << child->objectName();
    return names;
}

const QString InfoScreen =
    "Image1 ExitButton PrintButton StatusBar1 StaticText1 StaticText2 WEdit WUpDown StaticText3 "
    "HEdit HUpDown PrinterSetupButton TagsAcrossEdit TagsDownEdit InfoRichEdit HoleCB1 "
    "SelectPrintColorButton";
