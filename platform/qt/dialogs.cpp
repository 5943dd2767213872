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

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

namespace backend {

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
    directions->addWidget(up_);
    directions->addWidget(down_);
    down_->setChecked(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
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
    enable();
    connect(findNext_, &QPushButton::clicked, this, [this] {
        if (text_->text().isEmpty()) return;
        onFindNext_(
            FindRequest{text_->text().toStdString(), matchCase_->isChecked(), down_->isChecked()});
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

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

TFindWindow::TFindWindow(TForm& owner, std::function<void(const FindRequest&)> findNext)
    : window_(std::make_unique<backend::FindDialog>(&owner.Window(), std::move(findNext))) {}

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
    const QRect work = screen != nullptr ? screen->availableGeometry() : frame;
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
    number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,18}")), number));
    auto* label = new QLabel(QObject::tr("&Row number:"), &dialog);
    label->setBuddy(number);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    std::optional<long long> taken;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        bool ok = false;
        const long long row = number->text().toLongLong(&ok);
        if (!ok) {
            dialog.reject();
            return;
        }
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

std::optional<FilterRequest> AskFilter(TForm& owner, const std::vector<std::string>& captions,
                                       const FilterRequest& last) {
    QDialog dialog(&owner.Window());
    dialog.setWindowTitle(QObject::tr("Filter"));
    auto* text = new QLineEdit(fromUtf8(last.text), &dialog);
    text->selectAll();
    auto* column = new QComboBox(&dialog);
    column->addItem(QObject::tr("Any column"));
    for (const std::string& caption : captions)
        column->addItem(fromUtf8(caption));
    column->setCurrentIndex(last.column + 1 < column->count() ? last.column + 1 : 0);
    auto* matchCase = new QCheckBox(QObject::tr("Match &case"), &dialog);
    matchCase->setChecked(last.matchCase);
    auto* invert = new QCheckBox(QObject::tr("Show the rows that do &not contain it"), &dialog);
    invert->setChecked(last.invert);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const auto enable = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!text->text().isEmpty());
    };
    QObject::connect(text, &QLineEdit::textChanged, &dialog, enable);
    enable();
    auto* form = new QFormLayout;
    form->addRow(QObject::tr("&Show rows containing:"), text);
    form->addRow(QObject::tr("In c&olumn:"), column);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(matchCase);
    layout->addWidget(invert);
    layout->addWidget(buttons);
    const backend::ModalDialogScope shown;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FilterRequest{text->text().toStdString(), column->currentIndex() - 1,
                         matchCase->isChecked(), invert->isChecked()};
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
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty()) return std::nullopt;
    // The name as the C library's file functions take it, whatever the locale's encoding.
    return QFile::encodeName(path).toStdString();
}

} // namespace quillet
