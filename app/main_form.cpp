#include "app/main_form.h"

#include "app/load_sequence.h"
#include "app/window_load_host.h"
#include "platform/list_view.h"
#include "ui_main_form.h"

#include <QCoreApplication>
#include <QFile>

// The resources live in a static library, whose registration the linker would otherwise drop.
static void initResources() {
    Q_INIT_RESOURCE(quillet);
}

namespace quillet {

TMainForm* MainForm = nullptr;

TMainForm::TMainForm() : ui_(std::make_unique<Ui::TMainForm>()) {
    initResources();
    ui_->setupUi(this);
    List = ui_->List;
    QFont face = font();
    face.setStyleHint(QFont::SansSerif); // the nearest face where the named one is missing
    setFont(face);

    WindowLoadHost host;
    List->BeginUpdate();
    // The name as the C library's file functions take it.
    const QByteArray executable = QFile::encodeName(QCoreApplication::applicationFilePath());
    runLoad(definitionFileName(executable.toStdString()), List->Table(), host);
    List->EndUpdate();
}

TMainForm::~TMainForm() {
    if (MainForm == this) MainForm = nullptr;
}

} // namespace quillet
