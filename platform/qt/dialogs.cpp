/*
 * Puts the program's questions to the user through Qt widgets. The search window is modeless and
 * hands each search to a callback, while the row, filter and file questions block in exec() and
 * return an empty optional when the user backs out. For a row or a filter, OK does not close the
 * dialog by itself: the input first goes to the caller's take function, and a refusal keeps the
 * dialog open for a correction.
 */
#include "platform/dialogs.h"

#include "platform/form.h"
#include "platform/qt/find_window.h"
#include "platform/qt/form_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The length is passed along, so the view need not end in a null character.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

namespace backend {

// Every widget ends up below the dialog in Qt's parent tree and is deleted with it, so the raw
// pointers need no delete.
FindDialog::FindDialog(QWidget* owner, std::function<void(const FindRequest&)> findNext)
    : QDialog(owner), onFindNext_(std::move(findNext)), text_(new QLineEdit(this)),
      matchCase_(new QCheckBox(tr("Match &case"), this)), up_(new QRadioButton(tr("&Up"), this)),
      down_(new QRadioButton(tr("&Down"), this)),
      findNext_(new QPushButton(tr("&Find Next"), this)), note_(new QLabel(this)) {
    setWindowTitle(tr("Find"));
    setModal(false);
    auto* what = new QLabel(tr("Fi&nd what:"), this);
    what->setBuddy(text_);
    auto* direction = new QGroupBox(tr("Direction"), this);
    auto* directions = new QHBoxLayout(direction);
    // Joining this layout makes the group box the parent of both buttons. Radio buttons with the
    // same parent exclude each other, so checking Down clears Up.
    directions->addWidget(up_);
    directions->addWidget(down_);
    down_->setChecked(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    // Enter in the text field then presses Find Next.
    findNext_->setDefault(true);

    auto* fields = new QVBoxLayout;
    auto* line = new QHBoxLayout;
    line->addWidget(what);
    line->addWidget(text_);
    fields->addLayout(line);
    auto* options = new QHBoxLayout;
    options->addWidget(matchCase_);
    options->addWidget(direction);
    fields->addLayout(options);
    fields->addWidget(note_);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findNext_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    const auto enable = [this] { findNext_->setEnabled(!text_->text().isEmpty()); };
    connect(text_, &QLineEdit::textChanged, this, enable);
    // textChanged reports only later edits, so the button's state for the still empty field is set
    // by hand.
    enable();
    connect(findNext_, &QPushButton::clicked, this, [this] {
        if (text_->text().isEmpty()) return;
        // The request is read from the widgets at each click, so a change of case or direction
        // between two searches counts.
        onFindNext_(
            FindRequest{text_->text().toStdString(), matchCase_->isChecked(), down_->isChecked()});
    });
    // Closing only hides the dialog, which is not set to delete itself on close, so showRequest
    // can bring it back.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

// Also serves a window that is already open: the fields are overwritten, the note of an earlier
// search goes, and raise() with activateWindow() asks for the window to come to the front. The
// text is selected so that typing replaces it.
void FindDialog::showRequest(const FindRequest& request) {
    text_->setText(fromUtf8(request.text));
    matchCase_->setChecked(request.matchCase);
    (request.down ? down_ : up_)->setChecked(true);
    text_->selectAll();
    note_->clear();
    show();
    raise();
    activateWindow();
    text_->setFocus();
}

void FindDialog::setNote(const QString& note) {
    note_->setText(note);
}

} // namespace backend

// The dialog belongs both to window_ and to its Qt parent. Destroying this object first takes the
// dialog out of the parent's children; the form's window must therefore outlive it, or the dialog
// would be deleted twice.
TFindWindow::TFindWindow(TForm& owner, std::function<void(const FindRequest&)> findNext)
    : window_(std::make_unique<backend::FindDialog>(&owner.Window(), std::move(findNext))) {}

// Defined here because unique_ptr needs the complete FindDialog to delete it.
TFindWindow::~TFindWindow() = default;

void TFindWindow::Show(const FindRequest& request) {
    window_->showRequest(request);
}

bool TFindWindow::IsShown() const {
    return window_->isVisible();
}

void TFindWindow::SetNote(std::string_view note) {
    window_->setNote(fromUtf8(note));
}

void TFindWindow::KeepClearOf(const ScreenRect& area) {
    if (!window_->isVisible()) return;
    const QRect frame = window_->frameGeometry();
    const QScreen* screen = window_->screen();
    // Without a screen the window's own frame stands in as the work area.
    const QRect work = screen != nullptr ? screen->availableGeometry() : frame;
    // Right and bottom are passed as one past the last pixel, which QRect::right() and bottom()
    // are not: a frame at left 100 with width 300 gives 400 here, where right() would give 399.
    const ScreenRect placed = placedClearOf(
        {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()},
        area, {work.left(), work.top(), work.left() + work.width(), work.top() + work.height()});
    // A window's position is its frame's.
    if (placed.left != frame.left() || placed.top != frame.top())
        window_->move(placed.left, placed.top);
}

std::optional<long long> AskRowNumber(TForm& owner, const std::function<bool(long long)>& take) {
    QDialog dialog(&owner.Window());
    dialog.setWindowTitle(QObject::tr("Go To Row"));
    auto* number = new QLineEdit(&dialog);
    // Eighteen digits at most keep the number below the long long limit of 9223372036854775807, so
    // the conversion cannot overflow. Zero passes the pattern and is left for take to judge.
    number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,18}")), number));
    auto* label = new QLabel(QObject::tr("&Row number:"), &dialog);
    label->setBuddy(number);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    std::optional<long long> taken;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        bool ok = false;
        const long long row = number->text().toLongLong(&ok);
        // An empty field does not convert, so OK on it ends the dialog like Cancel.
        if (!ok) {
            dialog.reject();
            return;
        }
        // Asked while the dialog is still open; a refused number stays selected, so the next
        // digits typed replace it.
        if (!take(row)) {
            number->selectAll();
            number->setFocus();
            return;
        }
        taken = row;
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(number);
    layout->addWidget(buttons);
    const backend::ModalDialogScope shown;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return taken;
}

// Starts from the values in last and offers the texts of recent in the drop-down. Returns the
// request that take accepted, or nothing when the dialog was cancelled.
std::optional<FilterRequest> AskFilter(TForm& owner, const std::vector<std::string>& captions,
                                       const FilterRequest& last,
                                       const std::vector<FilterRequest>& recent,
                                       const FilterTake& take) {
    QDialog dialog(&owner.Window());
    dialog.setWindowTitle(QObject::tr("Filter"));
    auto* byText = new QRadioButton(QObject::tr("Rows containing a te&xt"), &dialog);
    auto* byCondition = new QRadioButton(QObject::tr("Rows meeting a con&dition"), &dialog);
    (last.condition ? byCondition : byText)->setChecked(true);
    auto* box = new QComboBox(&dialog);
    box->setObjectName("filterText");
    box->setEditable(true);
    // Enter must not add the typed text to the list: the activated handler below relies on item i
    // being recent[i].
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(40);
    for (const FilterRequest& used : recent)
        box->addItem(fromUtf8(used.text));
    // The first item added to an empty combo box becomes current. That choice is cleared before
    // the edit text is set, since clearing it afterwards would empty the field.
    box->setCurrentIndex(-1);
    box->setEditText(fromUtf8(last.text));
    box->lineEdit()->selectAll();
    // Typing goes to the text, whichever kind of filter is chosen above it, and replaces it.
    box->setFocus();
    auto* error = new QLabel(&dialog);
    error->setWordWrap(true);
    error->setObjectName("filterError");
    error->setStyleSheet("color: #b00020");
    error->hide();
    auto* column = new QComboBox(&dialog);
    column->setObjectName("filterColumn");
    column->addItem(QObject::tr("Any column"));
    for (const std::string& caption : captions)
        column->addItem(fromUtf8(caption));
    // Entry 0 is "Any column", so entries run one ahead of column numbers: -1 selects entry 0 and
    // column 2 selects entry 3. With only two captions there are three entries, 3 is out of range,
    // and the choice falls back to "Any column".
    column->setCurrentIndex(last.column + 1 < column->count() ? last.column + 1 : 0);
    auto* matchCase = new QCheckBox(QObject::tr("Match &case"), &dialog);
    matchCase->setChecked(last.matchCase);
    auto* invert = new QCheckBox(QObject::tr("Show the rows that do &not match"), &dialog);
    invert->setChecked(last.invert);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The handlers capture locals by reference, which holds because exec() keeps this function
    // running while the dialog is open.
    const auto update = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!box->currentText().isEmpty());
        column->setEnabled(byText->isChecked()); // a condition names its own columns
    };
    QObject::connect(box, &QComboBox::editTextChanged, &dialog, [&] {
        // The message spoke of the text before this edit.
        error->hide();
        update();
    });
    // The two kinds exclude each other, so this one signal reports a switch in either direction.
    QObject::connect(byText, &QRadioButton::toggled, &dialog, update);
    // A filter taken from the drop-down brings its kind along.
    QObject::connect(box, &QComboBox::activated, &dialog, [&](int index) {
        if (index < 0 || index >= static_cast<int>(recent.size())) return;
        (recent[static_cast<std::size_t>(index)].condition ? byCondition : byText)
            ->setChecked(true);
    });
    // The fields were filled before the signals were connected, so the first state is set by hand.
    update();
    std::optional<FilterRequest> taken;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // Undoes the shift of the column list: entry 0 gives -1 and the first caption gives 0. A
        // condition carries -1 whatever the disabled list still shows.
        FilterRequest request{
            box->currentText().toStdString(), byText->isChecked() ? column->currentIndex() - 1 : -1,
            matchCase->isChecked(), invert->isChecked(), byCondition->isChecked()};
        if (request.text.empty()) return;
        if (const std::optional<FilterRefusal> refusal = take(request)) {
            error->setText(fromUtf8(refusal->message));
            error->show();
            box->setFocus();
            // Line edit positions count UTF-16 units while request.text is UTF-8, and the two part
            // at the first character beyond ASCII: é is two bytes but one unit. Both ends are
            // converted, because a length in one unit is no length in the other.
            const int start = utf16Offset(request.text, refusal->start);
            const int end = utf16Offset(request.text, refusal->start + refusal->length);
            box->lineEdit()->setSelection(start, end - start);
            // An empty range highlights nothing, so the cursor marks the place instead.
            if (end == start) box->lineEdit()->setCursorPosition(start);
            return;
        }
        taken = std::move(request);
        dialog.accept();
    });
    auto* kind = new QHBoxLayout;
    kind->addWidget(byText);
    kind->addWidget(byCondition);
    kind->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QObject::tr("&Show:"), box);
    form->addRow(QString(), error);
    form->addRow(QObject::tr("In c&olumn:"), column);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(kind);
    layout->addLayout(form);
    layout->addWidget(matchCase);
    layout->addWidget(invert);
    layout->addWidget(buttons);
    const backend::ModalDialogScope shown;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return taken;
}

std::optional<std::string> AskDefinitionFile(TForm& owner) {
    QFileDialog dialog(&owner.Window(), QObject::tr("Open"), QString(),
                       QObject::tr("Definitions (*.def);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that names no file is taken too: the program's own message says that it
    // cannot open it, as it says for a dropped one, instead of the dialog's "File not found".
    dialog.setFileMode(QFileDialog::AnyFile);
    const backend::ModalDialogScope shown;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The AnyFile mode yields a single name, so the first is the whole answer.
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty()) return std::nullopt;
    // The name as the C library's file functions take it, whatever the locale's encoding.
    return QFile::encodeName(path).toStdString();
}

} // namespace quillet
