#include "platform/qt/form_resources.h"

#include "platform/qt/form_window.h"
#include "platform/qt/list_window.h"
#include "ui_main_form.h"

#include <stdexcept>
#include <string>

// The resources live in a static library, whose registration the linker would otherwise drop.
static void initResources() {
    Q_INIT_RESOURCE(quillet);
}

namespace quillet::backend {

void buildForm(std::string_view formClass, FormWindow& window) {
    initResources();
    if (formClass != "TMainForm")
        throw std::invalid_argument("no form description named " + std::string(formClass));
    // The designed face is a bitmap font of Windows; a metric-compatible sans keeps row numbers
    // of up to seven digits whole in the 50-pixel row-number column, as they are there.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
    Ui::TMainForm description;
    description.setupUi(&window);
    QFont face = window.font();
    face.setStyleHint(QFont::SansSerif); // the nearest face where the named one is missing
    window.setFont(face);
}

} // namespace quillet::backend
