# Run by cpack once the files are staged: a package without the viewer or some of its icons would
# install without complaint and then miss them on the desktop.
if(CPACK_QUILLET_INCOMPLETE)
  message(FATAL_ERROR "Not packaging Quillet: ${CPACK_QUILLET_INCOMPLETE}.")
endif()
