#include "fc1.h"

#include "fc1texts.h"
#include "geometry.h"
#include "pictures.h"
#include "platform/core/printer.h"
#include "platform/core/random.h"
#include "platform/widgets/accessible.h"
#include "platform/widgets/application.h"
#include "printjob.h"
#include "prt.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

TForm1* Form1 = nullptr;

namespace {

constexpr int clientWidth = 592;
constexpr int clientHeight = 413;
constexpr int statusBarHeight = 19;
// A size in pixels, not points, so that captions keep fitting the fixed control rectangles
// whatever the screen's dpi.
constexpr int fontPixels = 11;
constexpr int adFontPoints = 16;
const QColor adBackground(173, 233, 252);

// A text option takes the application's direction, which a right-to-left language turns.
QTextOption leftToRight(QTextOption option) {
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

// Hands the widget back with its own type, so that creating, naming and placing it fit in one
// assignment. The rectangle is in the parent's coordinates.
template <class Widget> Widget* place(Widget* widget, const char* name, QRect geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    auto* edit = place(new QLineEdit(text, parent), name, geometry);
    edit->setReadOnly(true);
    return edit;
}

// Positions count sixteenths of an inch: 8 to 128 is half an inch to 8 inches. The start of 48 is
// 3 inches and must agree with the "3.000" that createControls puts in the edits, which are not
// recomputed until a click.
TUpDown* sizeUpDown(QWidget* parent, const char* name, QRect geometry) {
    auto* upDown = place(new TUpDown(parent), name, geometry);
    upDown->SetMin(8);
    upDown->SetMax(128);
    upDown->SetPosition(48);
    return upDown;
}

// The hidden box of the advertisement's text: centred, without scroll bars.
QTextEdit* adEdit(QWidget* parent) {
    auto* edit = place(new QTextEdit(parent), "AdRE", {120, 344, 57, 49});
    edit->setVisible(false);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    edit->setAcceptRichText(false);
    edit->setTabChangesFocus(true);
    edit->document()->setDefaultTextOption(leftToRight(QTextOption(Qt::AlignHCenter)));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, adBackground);
    edit->setPalette(palette);
    return edit;
}

// The program's information, read-only but read by the keys too.
QTextEdit* infoEdit(QWidget* parent) {
    auto* edit = place(new QTextEdit(parent), "InfoRichEdit", {168, 0, 417, 305});
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::StrongFocus);
    // A caret, so that the focus shows, and the text read by the arrow keys.
    edit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->document()->setDefaultTextOption(leftToRight(edit->document()->defaultTextOption()));
    edit->setPlainText(fc1_texts::InfoLines().join('\n'));
    return edit;
}

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// The application's font is font while the object lives. A control lays its text out once
// in the application's font before it takes its window's: with the window's font there,
// the system's font is read only where a dialog shows in it.
class ApplicationFontWhile {
public:
    explicit ApplicationFontWhile(const QFont& font) { QApplication::setFont(font); }
    ~ApplicationFontWhile() { QApplication::setFont(system_); }
    ApplicationFontWhile(const ApplicationFontWhile&) = delete;
    ApplicationFontWhile& operator=(const ApplicationFontWhile&) = delete;

private:
    const QFont system_ = QApplication::font();
};

} // namespace

TForm1::TForm1() {
    Form1 = this;
    setWindowTitle("Brisquelle, Inc. Lanternfold");
    RegisterFontSubstitutes();
    QFont font("MS Sans Serif");
    font.setPixelSize(fontPixels);
    setFont(font);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    // The window's layout and texts are fixed whatever the language; only Qt's dialogs and
    // the error box, windows of their own, follow a right-to-left one.
    setLayoutDirection(Qt::LeftToRight);
    resize(clientWidth, clientHeight);

    InstallAccessibleControls();
    {
        const ApplicationFontWhile controlsFont(font);
        createControls();
    }
    nameForScreenReaders();
    createDialogs();
    connectHandlers();
    setTabOrder();
    Guarded([this] { FormCreate(this); });
    ExitButton->setFocus();
}

TForm1::~TForm1() {
    // A form constructed later has taken over the global pointer; destroying the earlier one must
    // not clear it.
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::createControls() {
    Image1 = place(new QLabel(this), "Image1", {16, 8, 130, 130});
    Image1->setPixmap(Logo(devicePixelRatioF()));
    ExitButton = place(new TButton("Exit", this), "ExitButton", {16, 336, 75, 25});
    PrintButton = place(new TButton("4.  Print                         ", this), "PrintButton",
                        {16, 312, 129, 17});
    StatusBar1 = place(new TStatusBar(this), "StatusBar1", {0, 394, 592, statusBarHeight});
    StatusBar1->AddPanel(fc1_texts::rightsPanel, 350);
    StatusBar1->AddPanel(fc1_texts::versionPanel, 130);
    StatusBar1->AddPanel(fc1_texts::datePanel, 50);
    StaticText1 =
        place(new QLabel("2.  Cookie Size in inches:", this), "StaticText1", {16, 176, 123, 17});
    StaticText2 = place(new QLabel("Width", this), "StaticText2", {32, 196, 32, 17});
    WEdit = readOnlyEdit(this, "WEdit", {72, 192, 57, 21}, "3.000");
    WUpDown = sizeUpDown(this, "WUpDown", {129, 192, 16, 21});
    StaticText3 = place(new QLabel("Length", this), "StaticText3", {32, 220, 37, 17});
    HEdit = readOnlyEdit(this, "HEdit", {72, 216, 57, 21}, "3.000");
    HUpDown = sizeUpDown(this, "HUpDown", {129, 216, 16, 21});
    PrinterSetupButton = place(new TButton("1.  Printer Setup         ", this),
                               "PrinterSetupButton", {16, 144, 129, 25});
    TagsAcrossEdit = readOnlyEdit(this, "TagsAcrossEdit", {16, 240, 129, 21}, "TagsAcrossEdit");
    TagsDownEdit = readOnlyEdit(this, "TagsDownEdit", {16, 264, 129, 21}, "TagsDownEdit");

    AdRE = adEdit(this);

    ContinueButton = place(new TButton("Continue", this), "ContinueButton", {16, 368, 137, 25});
    ContinueButton->setVisible(false);
    TypeRadioGroup =
        place(new TRadioGroup("3. Kind of Tag", this), "TypeRadioGroup", {168, 328, 417, 65});
    TypeRadioGroup->SetItems({"Oval/Circle"}, 3);
    TypeRadioGroup->SetItemIndex(0);
    TypeRadioGroup->setVisible(false);
    InfoRichEdit = infoEdit(this);
    HoleCB1 = place(new QCheckBox("Print Tabs", this), "HoleCB1", {168, 312, 113, 17});
    HoleCB1->setChecked(true);
    SelectPrintColorButton = place(new TButton("3. Select Print Color     ", this),
                                   "SelectPrintColorButton", {16, 288, 129, 17});
}

void TForm1::nameForScreenReaders() {
    // The names a screen reader says: the visible label of each control, the captions
    // without the blanks that place them on screen.
    for (TButton* button :
         {ExitButton, PrintButton, PrinterSetupButton, ContinueButton, SelectPrintColorButton})
        button->setAccessibleName(button->text().simplified());
    Image1->setAccessibleName("Lanternfold logo");
    StatusBar1->setAccessibleName("Status bar");
    WEdit->setAccessibleName(StaticText2->text());
    HEdit->setAccessibleName(StaticText3->text());
    // The same conversion as in the edits, so that the spoken size matches the one shown: position
    // 56 gives "3.500".
    const auto inches = [](int position) {
        return qtext(ThousandthsText(PositionToThousandths(std::int16_t(position))));
    };
    WUpDown->DescribeWith(StaticText2->text(), inches);
    HUpDown->DescribeWith(StaticText3->text(), inches);
    TagsAcrossEdit->setAccessibleName("Cookies across");
    TagsDownEdit->setAccessibleName("Cookies down");
    AdRE->setAccessibleName("Ad");
    InfoRichEdit->setAccessibleName("Instructions");
}

void TForm1::createDialogs() {
    printerSetupDialog_ = std::make_unique<TPrinterSetupDialog>(this);
    colorDialog_ = std::make_unique<TColorDialog>(this);
    PrinterSetupDialog1 = printerSetupDialog_.get();
    ColorDialog1 = colorDialog_.get();
}

// The lambda copies button and handler, since it runs long after this call has returned. Passing
// the form as context makes Qt drop the connection when the form is destroyed.
void TForm1::onClick(TButton* button, void (TForm1::*handler)(QObject*)) {
    connect(button, &QPushButton::clicked, this,
            [this, button, handler] { Guarded([&] { (this->*handler)(button); }); });
}

void TForm1::connectHandlers() {
    onClick(ExitButton, &TForm1::ExitButtonClick);
    onClick(PrintButton, &TForm1::PrintButtonClick);
    onClick(PrinterSetupButton, &TForm1::PrinterSetupButtonClick);
    onClick(ContinueButton, &TForm1::ContinueButtonClick);
    onClick(SelectPrintColorButton, &TForm1::SelectPrintColorButtonClick);
    WUpDown->OnClick = [this](TUDBtnType button) { WUpDownClick(WUpDown, button); };
    HUpDown->OnClick = [this](TUDBtnType button) { HUpDownClick(HUpDown, button); };
    WUpDown->TakeArrowKeysOf(WEdit);
    HUpDown->TakeArrowKeysOf(HEdit);
}

// Each call links one pair, so going through the list in order builds the whole chain. Tab skips
// stops that are hidden at the time. WUpDown and HUpDown are in neither list; their edits are the
// stops.
void TForm1::setTabOrder() {
    // clang-format off
    const QList<QWidget*> stops{
        ExitButton, PrintButton, WEdit, HEdit, PrinterSetupButton, TagsAcrossEdit, TagsDownEdit,
        AdRE, ContinueButton, TypeRadioGroup, InfoRichEdit, HoleCB1, SelectPrintColorButton};
    const QList<QWidget*> noStops{Image1, StatusBar1, StaticText1, StaticText2, StaticText3};
    // clang-format on
    for (int i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    for (QWidget* control : noStops)
        control->setFocusPolicy(Qt::NoFocus);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt draws no focus frame until the first Tab, and showing a window resets that;
    // the user must see from the start which button Space and Enter press.
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Drawing the icon at its seven sizes would hold up the window's mapping: it comes
    // a moment later, and task bars take it when it does.
    if (!testAttribute(Qt::WA_SetWindowIcon))
        QTimer::singleShot(0, this, [this] { setWindowIcon(ProgramIcon()); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    StatusBar1->setGeometry(0, height() - statusBarHeight, width(), statusBarHeight);
}

void TForm1::FormCreate(QObject*) {
    // The seed must come before FillAdText, which draws the message number from Random.
    RandSeed(std::uint32_t(UtcMillisecondsOfDay()));
    CreateTagKinds();
    // CookieDots and CookieCounts work from the metrics read here, so the counts come after.
    ReadPrinterMetrics();
    ShowCookieCounts();
    FillAdText();
}

// Goes from positions to dots to counts. Position 48 at 300 dpi is 900 dots, which on a page of
// 2479 x 3508 gives 2 across and 3 down. Both texts exist before either edit changes, so an
// EDivByZero from CookieCounts leaves the old pair in place.
void TForm1::ShowCookieCounts() {
    const CookieExtents dots =
        CookieDots(std::int16_t(WUpDown->Position()), std::int16_t(HUpDown->Position()));
    const CookieCountTexts counts = CookieCounts(dots.W, dots.L);
    TagsAcrossEdit->setText(qtext(counts.across));
    TagsDownEdit->setText(qtext(counts.down));
}

// Stretches the panel from the window's top-left corner over its full width down to the top of
// ContinueButton, 592 x 368 at the initial size, and fills it with a message drawn at random. It
// runs at start-up and again before a print, and the same message may come up twice.
void TForm1::FillAdText() {
    AdRE->clear();
    AdRE->move(0, AdRE->y());
    AdRE->resize(width(), AdRE->height());
    AdRE->move(AdRE->x(), 0);
    AdRE->resize(AdRE->width(), ContinueButton->y());
    QFont adFont = AdRE->font();
    adFont.setPointSize(adFontPoints);
    AdRE->setFont(adFont);
    AdRE->document()->setDefaultFont(adFont);
    const fc1_texts::AdVariant& variant = fc1_texts::AdVariantAt(Random(fc1_texts::adVariantCount));
    // Starts from the panel's present palette, so that the background set in createControls
    // survives.
    QPalette colours = AdRE->palette();
    colours.setColor(QPalette::Text, QColor(GetRValue(variant.color), GetGValue(variant.color),
                                            GetBValue(variant.color)));
    AdRE->setPalette(colours);
    QTextCursor cursor(AdRE->document());
    for (int i = 0; i < variant.lines.size(); ++i) {
        // The cleared document already has one block. Breaking before the later lines, not after
        // each, leaves no blank block at the end.
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(variant.lines[i]);
    }
    // The caret followed the text to its end; the panel must show from its first line.
    AdRE->moveCursor(QTextCursor::Start);
    AdRE->verticalScrollBar()->setValue(0);
}

// The size comes from the control, so both arguments are ignored. Fractions of a thousandth are
// cut off: position 49 is 3062.5 and shows as "3.062".
void TForm1::WUpDownClick(QObject*, TUDBtnType) {
    WEdit->setText(
        qtext(ThousandthsText(PositionToThousandths(std::int16_t(WUpDown->Position())))));
    ShowCookieCounts();
}

// The length counterpart of WUpDownClick: position 20 shows as "1.250". Length runs across the
// page, so it is the across count that changes.
void TForm1::HUpDownClick(QObject*, TUDBtnType) {
    HEdit->setText(
        qtext(ThousandthsText(PositionToThousandths(std::int16_t(HUpDown->Position())))));
    ShowCookieCounts();
}

void TForm1::PrintButtonClick(QObject*) {
    if (TypeRadioGroup->ItemIndex() != 0)
        return;
    // The four controls hidden below were created after AdRE and would lie on top of the panel.
    // The other controls in its area are older and are simply covered.
    ContinueButton->show();
    TypeRadioGroup->hide();
    InfoRichEdit->hide();
    SelectPrintColorButton->hide();
    HoleCB1->hide();
    // Filled while still hidden on the first screen, so that the old message doesn't flash up.
    FillAdText();
    AdRE->show();
    // The whole window, not the panel alone: where the hidden controls were must be
    // painted too before a slow print service holds the job up.
    repaint();
    // Sizes go along twice: as positions for the drawing and as the texts now on screen. Nothing
    // here switches the screen back; that waits for ContinueButtonClick.
    PrintCookieSheet(std::int16_t(WUpDown->Position()), std::int16_t(HUpDown->Position()),
                     TagsAcrossEdit->text().toStdString(), TagsDownEdit->text().toStdString(),
                     WEdit->text().toStdString(), HEdit->text().toStdString(),
                     TypeRadioGroup->ItemIndex(), HoleCB1->isChecked());
}

// Undoes the switch made by PrintButtonClick, except that TypeRadioGroup stays hidden as it was at
// the start. The focus has to be tested before the button is hidden, because a hidden widget no
// longer has it.
void TForm1::ContinueButtonClick(QObject*) {
    // The button goes: the focus stays where it can be seen, on the next thing to do.
    if (ContinueButton->hasFocus())
        PrintButton->setFocus(Qt::TabFocusReason);
    AdRE->hide();
    InfoRichEdit->show();
    ContinueButton->hide();
    HoleCB1->show();
    SelectPrintColorButton->show();
}

// The dialog's result is not used: metrics and counts are refreshed after a cancel too.
void TForm1::PrinterSetupButtonClick(QObject*) {
    PrinterSetupDialog1->Execute();
    ReadPrinterMetrics();
    ShowCookieCounts();
}

void TForm1::SelectPrintColorButtonClick(QObject*) {
    // A cancelled dialog leaves the pen as it was. DrawCookieSheet and DrawCookie set the pen's
    // width and style but not its colour, so they draw in whatever colour the canvas pen has.
    if (ColorDialog1->Execute())
        Printer().Canvas().Pen().SetColor(ColorDialog1->Color);
}

void TForm1::ExitButtonClick(QObject*) {
    close();
}
