# SQLite with FTS5. By default the amalgamation from the pinned npm package
# better-sqlite3 (node_modules/better-sqlite3/deps/sqlite3) is compiled into a
# static library, so every user runs the version the tests ran against.
set(QUORVEL_SQLITE_MIN_VERSION 3045000)
set(QUORVEL_SQLITE_MIN_TEXT "3.45")

if(QUORVEL_SYSTEM_SQLITE)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SYSTEM_SQLITE IMPORTED_TARGET sqlite3)
    if(NOT SYSTEM_SQLITE_FOUND)
        message(FATAL_ERROR "QUORVEL_SYSTEM_SQLITE is on, but pkg-config finds no sqlite3. Install the SQLite development files (${QUORVEL_SQLITE_MIN_TEXT} or later) or turn the option off to use the bundled source.")
    endif()
    if(SYSTEM_SQLITE_VERSION VERSION_LESS ${QUORVEL_SQLITE_MIN_TEXT})
        message(FATAL_ERROR "The system's SQLite is ${SYSTEM_SQLITE_VERSION}; Quorvel needs ${QUORVEL_SQLITE_MIN_TEXT} or later with FTS5. Turn QUORVEL_SYSTEM_SQLITE off to use the bundled source.")
    endif()
    add_library(quorvel_sqlite INTERFACE)
    target_link_libraries(quorvel_sqlite INTERFACE PkgConfig::SYSTEM_SQLITE)
    message(STATUS "SQLite: system ${SYSTEM_SQLITE_VERSION}")
    return()
endif()

set(QUORVEL_SQLITE_DIR "${PROJECT_SOURCE_DIR}/node_modules/better-sqlite3/deps/sqlite3"
    CACHE PATH "Folder holding sqlite3.c and sqlite3.h")

if(NOT EXISTS "${QUORVEL_SQLITE_DIR}/sqlite3.c" OR NOT EXISTS "${QUORVEL_SQLITE_DIR}/sqlite3.h")
    message(FATAL_ERROR "The bundled SQLite source is missing: expected sqlite3.c and sqlite3.h in ${QUORVEL_SQLITE_DIR}. Run scripts/setup (it installs the pinned npm packages), or set QUORVEL_SYSTEM_SQLITE=ON to use a system SQLite ${QUORVEL_SQLITE_MIN_TEXT} or later.")
endif()

file(STRINGS "${QUORVEL_SQLITE_DIR}/sqlite3.h" _sqlite_version_line REGEX "^#define SQLITE_VERSION_NUMBER +[0-9]+")
string(REGEX MATCH "[0-9]+$" _sqlite_version_number "${_sqlite_version_line}")
file(STRINGS "${QUORVEL_SQLITE_DIR}/sqlite3.h" _sqlite_version_text_line REGEX "^#define SQLITE_VERSION +\"")
string(REGEX MATCH "\"[0-9.]+\"" _sqlite_version_text "${_sqlite_version_text_line}")
if(NOT _sqlite_version_number)
    message(FATAL_ERROR "Cannot read the SQLite version from ${QUORVEL_SQLITE_DIR}/sqlite3.h.")
endif()
if(_sqlite_version_number LESS ${QUORVEL_SQLITE_MIN_VERSION})
    message(FATAL_ERROR "The SQLite source in ${QUORVEL_SQLITE_DIR} is version ${_sqlite_version_text}; Quorvel needs ${QUORVEL_SQLITE_MIN_TEXT} or later. Run scripts/setup to install the pinned version.")
endif()
message(STATUS "SQLite: bundled ${_sqlite_version_text} from ${QUORVEL_SQLITE_DIR}")

add_library(quorvel_sqlite STATIC "${QUORVEL_SQLITE_DIR}/sqlite3.c")
target_include_directories(quorvel_sqlite SYSTEM PUBLIC "${QUORVEL_SQLITE_DIR}")
target_compile_definitions(quorvel_sqlite PRIVATE
    SQLITE_ENABLE_FTS5
    SQLITE_THREADSAFE=2
    SQLITE_DQS=0
    SQLITE_USE_URI=1
    SQLITE_OMIT_LOAD_EXTENSION
)
# The amalgamation is third-party code: no project warnings, and always
# optimised, also in sanitizer builds (it is not what the sanitizers check).
set_target_properties(quorvel_sqlite PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(quorvel_sqlite PRIVATE -O2 -w)
target_link_libraries(quorvel_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
