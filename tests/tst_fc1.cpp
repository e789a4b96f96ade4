/*
 * Builds a form, reads or clicks its controls and compares them with literal values: captions,
 * places, stacking, ad texts, pictures and language. Every test but the one for Qt's dialogs
 * starts with makeForm(), which sets form_, and works on the controls through form_'s members or
 * by object name. The table-driven tests fetch their row's columns by name from the matching _data
 * slot. Two tests change state of the whole application, its layout direction or its default
 * locale and translators, and must put it back, since later tests share that application.
 */
#include "fakeprintbackend.h"
#include "fc1.h"
#include "fc1texts.h"
#include "formtestcase.h"
#include "homefolder.h"
#include "metrics.h"
#include "platform/core/printer.h"
#include "platform/widgets/application.h"
#include "printjob.h"
#include "prt.h"
#include "windowseams.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTranslator>
#include <QtTest>

namespace {

// A block is a paragraph, so a wrapped line counts once and an empty line is an entry of its own.
// Text that ends in a line break yields a last empty string, which adVariants() counts and
// compares.
QStringList panelLines(const QTextEdit& panel) {
    QStringList lines;
    for (QTextBlock b = panel.document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

} // namespace

// The window through real widgets on the offscreen platform, printing to a fake service.
class TestFc1 : public FormTestCase {
    Q_OBJECT

private slots:
    void startUp();
    // Qt Test does not count a slot ending in _data as a test: it calls it first to fill the
    // table, then runs the slot of the same name once per row. Renaming one of the pair without
    // the other breaks the link.
    void controls_data();
    void controls();
    void stackingOrder();
    void captionsFitInTheirControls();
    void adPanelShowsItsFirstLine();
    void picturesAtThePixelRatio();
    void leftToRightInARightToLeftLanguage();
    void adVariants();
    void adPanelFollowsTheWindowWidth();
    void qtDialogsSpeakTheUsersLanguage_data();
    void qtDialogsSpeakTheUsersLanguage();
};

void TestFc1::startUp() {
    makeForm();
    QCOMPARE(form_->windowTitle(), QString("Brisquelle, Inc. Lanternfold"));
    QCOMPARE(form_->size(), QSize(592, 413));
    QCOMPARE(form_->WEdit->text(), QString("3.000"));
    QCOMPARE(form_->HEdit->text(), QString("3.000"));
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("Cookies Across = 2"));
    QCOMPARE(form_->TagsDownEdit->text(), QString("Cookies Down = 3"));
    QVERIFY(form_->HoleCB1->isChecked());
    QCOMPARE(form_->TypeRadioGroup->ItemIndex(), 0);
    // Joined into one string, so that a control too many, one missing or a changed order fails,
    // and the message shows both lists.
    QCOMPARE(VisibleControls(*form_).join(' '), InfoScreen);
    QCOMPARE(TagKinds.size(), std::size_t(7));
    QVERIFY(shown_.isEmpty());
    // QFontInfo tells which font was really matched, not the one asked for, so a machine without
    // this font fails here and not in the tests that measure captions.
    QCOMPARE(QFontInfo(form_->font()).family(), QString("Liberation Sans"));
    QCOMPARE(QFontInfo(form_->font()).pixelSize(), 11);
    // The icon comes once the window is shown, so as not to hold up its mapping.
    QTRY_VERIFY(!form_->windowIcon().isNull());
    // The size in device independent pixels is the pixel size divided by the ratio, so 130 by 130
    // holds at any scale factor.
    QCOMPARE(form_->Image1->pixmap().deviceIndependentSize(), QSizeF(130, 130));

    const QStringList info = form_->InfoRichEdit->toPlainText().split('\n');
    QCOMPARE(info.size(), 21);
    // Entries 7 to 16 of the 21, compared to the letter with their trailing blanks. The lines
    // before and after these are covered only by the count above.
    QCOMPARE(info.mid(7, 10), (QStringList{
                                  "",
                                  "To use this software:",
                                  "1. Printer Setup -- select the printer, paper size, # of "
                                  "copies and orientation.",
                                  "2. Cookie Size -- use the up/down arrows at the end ot the "
                                  "Width and Length to set ",
                                  "the size you want the fortune cookies to print.  The number "
                                  "of fortune cookies",
                                  "that will fit on the sheet will be shown just below.",
                                  "3. Select Print Color - default is Black.  ",
                                  "4. Print -- click print when ready to print the sheet of "
                                  "fortune cookies.  ",
                                  "",
                                  "",
                              }));
    QVERIFY(form_->InfoRichEdit->isReadOnly());
    QVERIFY(!form_->AdRE->isReadOnly());

    QCOMPARE(form_->StatusBar1->PanelCount(), 3);
    QCOMPARE(form_->StatusBar1->Panel(0)->width(), 350);
    QCOMPARE(form_->StatusBar1->Panel(1)->width(), 130);
    QCOMPARE(form_->StatusBar1->Panel(1)->text(), QString("Version 1.0a"));
    QCOMPARE(form_->StatusBar1->Panel(2)->text(), QString("03-08-2001"));
    // QRect::right() is left + width - 1, so 591 is the last pixel column of a window 592 wide:
    // the third panel reaches the edge.
    QCOMPARE(form_->StatusBar1->Panel(2)->geometry().right(), 591);
}

// The places depend on each other: WEdit ends at 72 + 57 = 129, where WUpDown begins, and
// StatusBar1 ends at 394 + 19 = 413, the window's height. An empty text is also what controls()
// finds for a kind of widget whose text it does not read, such as the two text edits.
void TestFc1::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tabStop");
    QTest::newRow("Image1") << "Image1" << QRect(16, 8, 130, 130) << "" << false;
    QTest::newRow("ExitButton") << "ExitButton" << QRect(16, 336, 75, 25) << "Exit" << true;
    QTest::newRow("PrintButton") << "PrintButton" << QRect(16, 312, 129, 17)
                                 << "4.  Print                         " << true;
    QTest::newRow("StatusBar1") << "StatusBar1" << QRect(0, 394, 592, 19) << "" << false;
    QTest::newRow("StaticText1") << "StaticText1" << QRect(16, 176, 123, 17)
                                 << "2.  Cookie Size in inches:" << false;
    QTest::newRow("StaticText2") << "StaticText2" << QRect(32, 196, 32, 17) << "Width" << false;
    QTest::newRow("WEdit") << "WEdit" << QRect(72, 192, 57, 21) << "3.000" << true;
    QTest::newRow("WUpDown") << "WUpDown" << QRect(129, 192, 16, 21) << "" << false;
    QTest::newRow("StaticText3") << "StaticText3" << QRect(32, 220, 37, 17) << "Length" << false;
    QTest::newRow("HEdit") << "HEdit" << QRect(72, 216, 57, 21) << "3.000" << true;
    QTest::newRow("HUpDown") << "HUpDown" << QRect(129, 216, 16, 21) << "" << false;
    QTest::newRow("PrinterSetupButton")
        << "PrinterSetupButton" << QRect(16, 144, 129, 25) << "1.  Printer Setup         " << true;
    QTest::newRow("TagsAcrossEdit")
        << "TagsAcrossEdit" << QRect(16, 240, 129, 21) << "Cookies Across = 2" << true;
    QTest::newRow("TagsDownEdit") << "TagsDownEdit" << QRect(16, 264, 129, 21) << "Cookies Down = 3"
                                  << true;
    QTest::newRow("AdRE") << "AdRE" << QRect(0, 0, 592, 368) << "" << true;
    // Its top, 368, is the first pixel row below AdRE, which covers rows 0 to 367, so the panel
    // leaves the button free.
    QTest::newRow("ContinueButton")
        << "ContinueButton" << QRect(16, 368, 137, 25) << "Continue" << true;
    QTest::newRow("TypeRadioGroup")
        << "TypeRadioGroup" << QRect(168, 328, 417, 65) << "3. Kind of Tag" << true;
    QTest::newRow("InfoRichEdit") << "InfoRichEdit" << QRect(168, 0, 417, 305) << "" << true;
    QTest::newRow("HoleCB1") << "HoleCB1" << QRect(168, 312, 113, 17) << "Print Tabs" << true;
    QTest::newRow("SelectPrintColorButton") << "SelectPrintColorButton" << QRect(16, 288, 129, 17)
                                            << "3. Select Print Color     " << true;
}

void TestFc1::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, tabStop);
    makeForm();
    const QWidget* control = form_->findChild<QWidget*>(name);
    // A name that no widget carries ends the row here, before the pointer is used.
    QVERIFY(control);
    // AdRE's place is the one the start-up fill gives it.
    QCOMPARE(control->geometry(), geometry);
    QString shownText;
    // The kinds are tried in turn, and a widget of none of them leaves shownText null, which
    // compares equal to the empty text in its row.
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        shownText = button->text();
    else if (auto* label = qobject_cast<const QLabel*>(control))
        shownText = label->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(control))
        shownText = edit->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(control))
        shownText = group->title();
    QCOMPARE(shownText, text);
    // TabFocus is one bit of the policy, also set in StrongFocus and WheelFocus, so any policy
    // that lets Tab reach the control counts; ClickFocus alone does not.
    QCOMPARE(bool(control->focusPolicy() & Qt::TabFocus), tabStop);
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        QVERIFY(edit->isReadOnly());
}

// The order matters where places overlap: AdRE comes after the size edits and so covers them when
// shown, while InfoRichEdit and HoleCB1 come after AdRE and would lie on top of it if left
// visible. Only direct children are listed, so widgets inside a compound control do not count.
void TestFc1::stackingOrder() {
    makeForm();
    QStringList order;
    for (const QWidget* child :
         form_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        order << child->objectName();
    // Creation order is stacking order: each control lies above those before it.
    QCOMPARE(order.join(' '), QString("Image1 ExitButton PrintButton StatusBar1 StaticText1 "
                                      "StaticText2 WEdit WUpDown StaticText3 HEdit HUpDown "
                                      "PrinterSetupButton TagsAcrossEdit TagsDownEdit AdRE "
                                      "ContinueButton TypeRadioGroup InfoRichEdit HoleCB1 "
                                      "SelectPrintColorButton"));
}

void TestFc1::captionsFitInTheirControls() {
    makeForm();
    const QFontMetrics metrics(form_->font());
    for (QAbstractButton* button : form_->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty())
            continue;
        // A check box has 20 pixels held back: HoleCB1, 113 wide, leaves 93 for its caption.
        // Captions are trimmed before measuring, because several are padded with blanks that need
        // not fit.
        const int room = qobject_cast<QCheckBox*>(button) ? button->width() - 20 : button->width();
        QVERIFY2(metrics.horizontalAdvance(button->text().trimmed()) <= room,
                 qPrintable(button->objectName()));
    }
    // Labels are measured with their own font, which may differ from the form's, and untrimmed.
    for (QLabel* label : form_->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
    // Six pixels are held back from the width, so WEdit at 57 leaves 51 for "3.000".
    for (QLineEdit* edit : form_->findChildren<QLineEdit*>())
        QVERIFY2(metrics.horizontalAdvance(edit->text()) <= edit->width() - 6,
                 qPrintable(edit->objectName()));
}

// The ad text varies from one fill to the next, so the panel is filled many times over, each time
// by a real click on Print, and the scroll position is checked after every one.
void TestFc1::adPanelShowsItsFirstLine() {
    makeForm();
    QSet<int> variants;
    for (int print = 0; print < 40 && variants.size() < 4; ++print) {
        form_->PrintButton->click();
        // Runs the events that the click has posted, so that the panel is read in its settled
        // state.
        QApplication::processEvents();
        variants << form_->AdRE->document()->blockCount();
        // What Qt does once the panel is laid out or takes the focus: the caret in view.
        form_->AdRE->ensureCursorVisible();
        QCOMPARE(form_->AdRE->verticalScrollBar()->value(), 0);
        // The rectangle is in viewport coordinates: its top turns negative as soon as the first
        // line is scrolled out above.
        QVERIFY(form_->AdRE->cursorRect(QTextCursor(form_->AdRE->document())).top() >= 0);
        form_->ContinueButton->click();
    }
    // Without this variant the scroll checks would prove little. If the four come up evenly, forty
    // prints miss it about once in 100,000 runs.
    QVERIFY(variants.contains(14)); // the blue text, taller than the panel, came up
}

void TestFc1::picturesAtThePixelRatio() {
    makeForm();
    // Run at a scale factor of 2 too (QT_SCALE_FACTOR): the pictures follow the screen.
    const qreal ratio = form_->devicePixelRatioF();
    const QPixmap logo = form_->Image1->pixmap();
    QCOMPARE(logo.devicePixelRatio(), ratio);
    // At a ratio of 2 the pixmap holds 260 by 260 real pixels and still takes up 130 by 130 in the
    // layout.
    QCOMPARE(logo.size(), QSize(130, 130) * ratio);
    QCOMPARE(logo.deviceIndependentSize(), QSizeF(130, 130));
    QTRY_VERIFY(!form_->windowIcon().isNull());
    const QList<QSize> icons = form_->windowIcon().availableSizes();
    // Task bars and switchers get the icon at every size they ask for.
    for (const int side : {16, 32, 48, 64, 128})
        QVERIFY2(icons.contains(QSize(side, side)), qPrintable(QString::number(side)));
    // At a ratio of 2 this asks for 64 by 64, at 1.5 for 48 by 48.
    QVERIFY(icons.contains(QSize(32, 32) * ratio));
    // A size between the renderings, and the largest, which is read only when asked for.
    QCOMPARE(form_->windowIcon().pixmap(QSize(40, 40), 1.0).size(), QSize(40, 40));
    QCOMPARE(form_->windowIcon().pixmap(QSize(256, 256), 1.0).size(), QSize(256, 256));
    // The logo's lettering is drawn from outlines: no font is looked up for it.
    QFile svg(QFINDTESTDATA("../resources/logo.svg"));
    // QFINDTESTDATA gives an empty path when it finds nothing, so a missing picture fails here
    // instead of passing the next check unread.
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(!svg.readAll().contains("<text"));
}

// Under Hebrew or Arabic, Qt turns the whole application right to left; the window keeps
// its own layout, while a dialog it opens follows the language.
void TestFc1::leftToRightInARightToLeftLanguage() {
    makeForm();
    // The reference picture, taken before the direction changes. The second form is then built
    // wholly under right to left, as it would be at start-up in such a language.
    const QImage english = form_->grab().toImage();
    form_.reset();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // A failing QVERIFY returns from the test at once; the guard restores the direction on that
    // path too, or the tests after this one would run mirrored.
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    makeForm();
    for (QWidget* widget : form_->findChildren<QWidget*>())
        if (!widget->isWindow())
            QVERIFY2(widget->layoutDirection() == Qt::LeftToRight,
                     qPrintable(widget->objectName()));
    // The print tabs' box is on the left of its caption, the ad lines read left to right.
    const QStyleOptionButton option = [this] {
        QStyleOptionButton o;
        // Copies the direction, rectangle and state from the real check box, so the style computes
        // the place where the indicator is really drawn.
        o.initFrom(form_->HoleCB1);
        return o;
    }();
    const QRect indicator = form_->HoleCB1->style()->subElementRect(QStyle::SE_CheckBoxIndicator,
                                                                    &option, form_->HoleCB1);
    QVERIFY(indicator.left() < form_->HoleCB1->width() / 2);
    for (QTextEdit* text : {form_->AdRE, form_->InfoRichEdit})
        QCOMPARE(text->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
    // The bar's left edge, mapped into the text edit, must lie in the right half: beyond 208 for a
    // width of 417.
    QCOMPARE(form_->InfoRichEdit->verticalScrollBar()->mapTo(form_->InfoRichEdit, QPoint()).x() >
                 form_->InfoRichEdit->width() / 2,
             true);
    // The same picture, captions and all.
    QVERIFY(form_->grab().toImage() == english);
    // A window does not inherit its parent's layout direction, so the box takes the application's
    // although the form is its parent. It is only constructed, never shown.
    const QMessageBox dialog(QMessageBox::Critical, "Fc1", "text", QMessageBox::Ok, form_.get());
    QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
}

void TestFc1::adVariants() {
    makeForm();
    // The text colour identifies the variant, since red and green have the same number of lines. A
    // colour outside this map fails in the loop below.
    const QMap<QRgb, int> lineCounts{
        {qRgb(255, 0, 0), 10}, {qRgb(0, 0, 0), 9}, {qRgb(0, 128, 0), 10}, {qRgb(0, 0, 255), 14}};
    QMap<QRgb, int> seen;
    for (int fill = 0; fill < 400; ++fill) {
        form_->FillAdText();
        const QRgb colour = form_->AdRE->palette().color(QPalette::Text).rgb();
        QVERIFY2(lineCounts.contains(colour), qPrintable(QString::number(colour, 16)));
        ++seen[colour];
        const QStringList lines = panelLines(*form_->AdRE);
        QCOMPARE(lines.size(), lineCounts[colour]);
        const int n = lines.size();
        // All variants end in the same five lines. With 9 lines these are entries 4 to 8; with 14
        // they are 9 to 13, right after the two blank ones checked next.
        QCOMPARE(lines.mid(n - 5),
                 (QStringList{"Brisquelle Freeware development is paid for by your",
                              "orders of Brisquelle products, Thank you.", "",
                              "Wait for Printing to complete, before pressing Continue.", ""}));
        if (colour == qRgb(0, 0, 255))
            QCOMPARE(lines.mid(7, 2), (QStringList{"", ""}));
        if (n == 10)
            QCOMPARE(lines[3], QString("as easily as this sheet of fortune cookies."));
        // One colour and one size for the whole panel: no text carries a format of its own.
        for (QTextBlock b = form_->AdRE->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                QVERIFY(!it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(form_->AdRE->document()->defaultFont().pointSize(), 16);
    }
    // With even odds each colour is due 100 times in 400 fills, with a standard deviation of about
    // 8.7. The band of 40 either way is over four and a half of those, so chance alone hardly ever
    // fails it.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(it.value() >= 60 && it.value() <= 140, qPrintable(QString::number(it.value())));
    // The loop above visits only colours that came up; one that never did is caught here.
    QCOMPARE(seen.size(), 4);
    // Variants 0 and 2 share their web-page line.
    QCOMPARE(fc1_texts::AdVariantAt(0).lines[0], fc1_texts::AdVariantAt(2).lines[0]);
}

void TestFc1::adPanelFollowsTheWindowWidth() {
    makeForm();
    form_->resize(800, 500);
    // The bar keeps its height of 19 and sits at the bottom: 500 - 19 = 481.
    QCOMPARE(form_->StatusBar1->geometry(), QRect(0, 481, 800, 19));
    QCOMPARE(form_->StatusBar1->Panel(2)->geometry().right(), 799);
    QCOMPARE(form_->ExitButton->geometry(), QRect(16, 336, 75, 25));
    QCOMPARE(form_->AdRE->width(), 592); // until the next fill
    form_->PrintButton->click();
    // The fill on Print takes the new width but keeps the height of 368, so the Continue button's
    // place stays uncovered in a taller window too.
    QCOMPARE(form_->AdRE->geometry(), QRect(0, 0, 800, 368));
}

void TestFc1::qtDialogsSpeakTheUsersLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("German") << "de_DE"
                            << "Abbrechen";
    QTest::newRow("French") << "fr_FR"
                            << "Annuler";
    // Qt's source texts are English, so this row holds even with no translation loaded.
    QTest::newRow("English") << "en_US"
                             << "Cancel";
}

// Qt's colour dialog, as the window opens it, with the translations installed for the
// user's language.
void TestFc1::qtDialogsSpeakTheUsersLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, cancel);
    const QLocale before;
    // Must come before the installation and the dialog, whose button captions are fetched when it
    // is built.
    QLocale::setDefault(QLocale(locale));
    InstallQtTranslations();
    QColorDialog dialog;
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // Read before the translators go, because removing one makes widgets fetch their captions
    // again. Without a button box the text stays empty and fails the comparison at the end.
    const QString shown = buttons ? buttons->button(QDialogButtonBox::Cancel)->text() : QString();
    // Finds the translators as children of the application object and removes them, so that the
    // next row does not start with this row's language.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(before);
    // Compared last: a failing QCOMPARE returns at once and would skip the restoring above.
    QCOMPARE(shown, cancel);
}

QTEST_MAIN(TestFc1)
#include "tst_fc1.moc"
