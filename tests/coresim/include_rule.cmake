# coresim is a second program speaking the daemon's wire: it takes the
# message layouts from wire/ and nothing from nvrcgi/.  Fails when coresim's
# include path (its own folders and those of everything it links) holds a
# folder of nvrcgi/, or when one of its sources names a file under nvrcgi/.
#   cmake -DSOURCE_DIR=<project root> -DINCLUDE_DIRS=<folders joined by |> -P include_rule.cmake
string(REPLACE "|" ";" dirs "${INCLUDE_DIRS}")
if(NOT dirs)
  message(FATAL_ERROR "coresim's include path was not passed")
endif()
set(nvrcgi_dir "${SOURCE_DIR}/nvrcgi")
set(faults "")
foreach(dir IN LISTS dirs)
  cmake_path(IS_PREFIX nvrcgi_dir "${dir}" NORMALIZE under_nvrcgi)
  if(under_nvrcgi)
    string(APPEND faults "  include path: ${dir}\n")
  endif()
endforeach()
file(GLOB sources "${SOURCE_DIR}/coresim/*.cpp" "${SOURCE_DIR}/coresim/*.h")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*nvrcgi/")
  foreach(line IN LISTS includes)
    string(APPEND faults "  ${source}: ${line}\n")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "coresim reaches into nvrcgi/ (take the layouts from wire/):\n${faults}")
endif()
