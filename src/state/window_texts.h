// Texts of the GUI's windows that the builds without windows print, taken
// from the resource script when the program is built (cmake/string_table.cmake).
#pragma once

// The download page the missing-runtime dialog links to.
extern const char kDownloadUrl[];
// The caption of the "Java Exception" report.
extern const char kExceptionCaption[];
