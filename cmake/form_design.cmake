# quillet_form_design(TARGET UI_FILE)
#
# Generates <name>_design.h from the form description UI_FILE (res/form_design.py) and lets
# TARGET include it by that name: it holds the form's properties as an
# `inline constexpr quillet::FormDesign k<Class>Design` (kMainFormDesign for TMainForm). Backends
# that do not read .ui files build their forms from it; the generator runs on the build host, so
# it works alike in native and cross builds.
find_package(Python3 COMPONENTS Interpreter)
set(QUILLET_FORM_DESIGN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../res/form_design.py)

function(quillet_form_design target ui_file)
  if(NOT Python3_Interpreter_FOUND)
    message(FATAL_ERROR "quillet_form_design: the form descriptions are generated with Python 3")
  endif()
  get_filename_component(ui_path ${ui_file} ABSOLUTE)
  get_filename_component(name ${ui_file} NAME_WE)
  set(directory ${CMAKE_CURRENT_BINARY_DIR}/form_design/${target})
  set(header ${directory}/${name}_design.h)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${Python3_EXECUTABLE} ${QUILLET_FORM_DESIGN_SCRIPT} ${ui_path} ${header}
    DEPENDS ${ui_path} ${QUILLET_FORM_DESIGN_SCRIPT}
    COMMENT "Generating ${name}_design.h from ${name}.ui"
    VERBATIM)
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PRIVATE ${directory})
endfunction()
