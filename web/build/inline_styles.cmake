# Writes OUTPUT: the page TEMPLATE with @TIRVO_THEME_COLOUR@ replaced by THEME_COLOUR and each
# <link rel="stylesheet" href="NAME" /> replaced by the style sheet of that name from STYLES
# (paths separated by "|"). Style sheets block the page's scripts until they are read; inside the
# page they cost no file of their own. The comments of the page and of its style sheets are for
# their developers, and riders do not download them.
file(READ "${TEMPLATE}" html)
string(REGEX REPLACE "<!--([^-]|-[^-]|--[^>])*-->" "" html "${html}")
string(REPLACE "@TIRVO_THEME_COLOUR@" "${THEME_COLOUR}" html "${html}")
string(REPLACE "|" ";" styles "${STYLES}")
foreach(style IN LISTS styles)
  get_filename_component(name "${style}" NAME)
  set(link "<link rel=\"stylesheet\" href=\"${name}\" />")
  string(FIND "${html}" "${link}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no ${link}")
  endif()
  file(READ "${style}" css)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" css "${css}")
  string(REPLACE "${link}" "<style>\n${css}</style>" html "${html}")
endforeach()
file(WRITE "${OUTPUT}" "${html}")
