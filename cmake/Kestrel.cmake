# Shared target conventions of the Kestrel build.

# ---------------------------------------------------------------------------------------------
# Linker and debug information

# Every test is a program of its own on top of the same libraries: lld and mold link one in
# about a quarter of the default linker's time (and the same time as each other).
set(KESTREL_LINKER "auto" CACHE STRING
    "Linker: auto (lld, else mold, else the compiler's own), lld, mold or default")
set_property(CACHE KESTREL_LINKER PROPERTY STRINGS auto lld mold default)
set(kestrel_linker ${KESTREL_LINKER})
if(kestrel_linker STREQUAL "auto")
    set(kestrel_linker default)
    find_program(KESTREL_LLD ld.lld)
    find_program(KESTREL_MOLD mold)
    if(KESTREL_LLD)
        set(kestrel_linker lld)
    elseif(KESTREL_MOLD)
        set(kestrel_linker mold)
    endif()
endif()
if(NOT kestrel_linker STREQUAL "default")
    add_link_options(-fuse-ld=${kestrel_linker})
endif()
message(STATUS "Linker: ${kestrel_linker}")

# RelWithDebInfo carries line tables only: enough for backtraces with file and line, and a
# fraction of the compile and link cost of full debug information. A developer who wants
# variables and types in the debugger configures with KESTREL_DEBUG_INFO=full.
set(KESTREL_DEBUG_INFO "lines" CACHE STRING
    "Debug information of RelWithDebInfo: lines (-g1) or full (-g)")
set_property(CACHE KESTREL_DEBUG_INFO PROPERTY STRINGS lines full)
if(KESTREL_DEBUG_INFO STREQUAL "full")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g")
else()
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1")
endif()

# ---------------------------------------------------------------------------------------------
# Precompiled headers

# Every target reuses one precompiled header chosen by the Qt modules it compiles against
# (see kestrel_share_precompiled_headers below): each target compiling its own would cost
# more than a third of a clean build, and a header precompiled with other Qt modules' macros
# is refused by the compiler.
set(KESTREL_PCH_CORE
    <QtCore/QByteArray>
    <QtCore/QDateTime>
    <QtCore/QDebug>
    <QtCore/QDir>
    <QtCore/QFile>
    <QtCore/QHash>
    <QtCore/QList>
    <QtCore/QMap>
    <QtCore/QObject>
    <QtCore/QPointer>
    <QtCore/QRegularExpression>
    <QtCore/QString>
    <QtCore/QStringList>
    <QtCore/QTimer>
    <QtCore/QVariant>
    <functional>
    <memory>
    <optional>
    <string>
    <vector>
)
set(KESTREL_PCH_SQL <QtSql/QSqlDatabase> <QtSql/QSqlError> <QtSql/QSqlQuery> <QtSql/QSqlRecord>)
set(KESTREL_PCH_NETWORK <QtNetwork/QHostAddress> <QtNetwork/QTcpServer> <QtNetwork/QTcpSocket>)
set(KESTREL_PCH_WIDGETS
    <QtGui/QAction>
    <QtWidgets/QApplication>
    <QtWidgets/QBoxLayout>
    <QtWidgets/QCheckBox>
    <QtWidgets/QComboBox>
    <QtWidgets/QDialog>
    <QtWidgets/QFormLayout>
    <QtWidgets/QHeaderView>
    <QtWidgets/QLabel>
    <QtWidgets/QLineEdit>
    <QtWidgets/QMenu>
    <QtWidgets/QMessageBox>
    <QtWidgets/QPlainTextEdit>
    <QtWidgets/QPushButton>
    <QtWidgets/QTabWidget>
    <QtWidgets/QTableView>
    <QtWidgets/QTreeWidget>
    <QtWidgets/QWidget>
)
set(KESTREL_PCH_TEST <QtTest/QSignalSpy> <QtTest/QTest>)
# The client core's own most read headers (DataSet.h, DM_Client.h, T_Set.h, LQDBGrid.h) are
# not in it: measured, they took as long to load with the header as to read, and every
# change to one would recompile every window.

# Qt Test's macros name the test's source and build folder, which differ per test; a header
# precompiled with one folder's names is refused by the others. No test looks its data up
# through them (KESTREL_SOURCE_DIR tells them where the tree is), so all tests get the tree's.
get_target_property(kestrel_qt_test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER kestrel_qt_test_defs EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
list(APPEND kestrel_qt_test_defs "QT_TESTCASE_BUILDDIR=\"${PROJECT_BINARY_DIR}\""
    "QT_TESTCASE_SOURCEDIR=\"${PROJECT_SOURCE_DIR}\"")
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${kestrel_qt_test_defs})

# ---------------------------------------------------------------------------------------------
# Unity builds

# A library's sources compiled a few at a time in one unit read the Qt and project headers
# once per batch instead of once per file. The batch stays small so that a change to one file
# recompiles a handful of its neighbours, not its whole library.
option(KESTREL_UNITY_BUILD "Compile the libraries' sources in batches (unity build)" ON)
set(KESTREL_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

function(kestrel_unity target)
    if(KESTREL_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTREL_UNITY_BATCH_SIZE})
    endif()
endfunction()

# ---------------------------------------------------------------------------------------------
# moc

get_target_property(KESTREL_REAL_MOC Qt6::moc IMPORTED_LOCATION)
if(NOT KESTREL_REAL_MOC)
    get_target_property(KESTREL_REAL_MOC Qt6::moc IMPORTED_LOCATION_NONE)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-own-headers.in ${PROJECT_BINARY_DIR}/moc-own-headers
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# ---------------------------------------------------------------------------------------------
# Targets

# Warnings and standard for one of our own targets; its precompiled header is chosen once
# every target is known.
function(kestrel_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    set_property(GLOBAL APPEND PROPERTY KESTREL_PCH_USERS ${target})
endfunction()

# The compile-time usage closure of a target: the targets whose usage requirements (include
# folders, definitions) reach its own compiles.
function(kestrel_usage_closure target out)
    get_target_property(direct ${target} LINK_LIBRARIES)
    set(queue)
    if(direct)
        set(queue ${direct})
    endif()
    set(seen)
    while(queue)
        list(POP_FRONT queue item)
        if(item MATCHES "^\\$<LINK_ONLY:" OR item MATCHES "^\\$<" OR NOT TARGET ${item})
            continue()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            set(item ${aliased})
        endif()
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
        if(next)
            list(APPEND queue ${next})
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The shared precompiled header of one kind, made on first use. The compiler refuses a
# precompiled header made with a macro that the compiling target lacks, so the header target
# takes only the macros every target of its kind has. Qt Test's header also reads the Gui,
# Widgets and Network modules' macros, so a test kind matches its tests' modules exactly.
# Headers of modules whose macros are left out are still found through their "QtModule/"
# paths.
function(kestrel_pch_for kind out)
    set(name kestrel_pch_${kind})
    if(NOT TARGET ${name})
        set(libs Qt6::Core)
        set(headers ${KESTREL_PCH_CORE} ${KESTREL_PCH_SQL})
        if(NOT kind STREQUAL "test")
            list(APPEND headers ${KESTREL_PCH_NETWORK})
        endif()
        if(kind STREQUAL "test_network")
            list(APPEND libs Qt6::Network)
        endif()
        if(kind MATCHES "widgets")
            list(APPEND headers ${KESTREL_PCH_WIDGETS})
        endif()
        if(kind STREQUAL "test_widgets")
            list(APPEND libs Qt6::Widgets Qt6::Network)
        endif()
        if(kind MATCHES "test")
            list(APPEND libs Qt6::Test)
            list(APPEND headers ${KESTREL_PCH_TEST})
        endif()
        add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/kestrel_pch.cpp)
        target_link_libraries(${name} PRIVATE ${libs})
        target_compile_options(${name} PRIVATE -Wall -Wextra)
        target_precompile_headers(${name} PRIVATE ${headers})
        set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    endif()
    set(${out} ${name} PARENT_SCOPE)
endfunction()

# Runs once the whole tree is read: gives every target of ours its precompiled header, and
# every target with automoc the moc that stays inside the tree.
function(kestrel_share_precompiled_headers)
    get_property(users GLOBAL PROPERTY KESTREL_PCH_USERS)
    list(REMOVE_DUPLICATES users)
    foreach(target IN LISTS users)
        kestrel_usage_closure(${target} closure)
        foreach(module IN ITEMS Network Gui Widgets Test)
            set(${module} FALSE)
            if(Qt6::${module} IN_LIST closure)
                set(${module} TRUE)
            endif()
        endforeach()
        # The kinds of tests there are many of get a header with Qt Test; a rare mix takes
        # the plain header of its modules.
        if(Test AND Widgets AND Network)
            set(kind test_widgets)
        elseif(Test AND NOT Gui AND Network)
            set(kind test_network)
        elseif(Test AND NOT Gui AND NOT Network)
            set(kind test)
        elseif(Gui)
            set(kind widgets)
        else()
            set(kind base)
        endif()
        kestrel_pch_for(${kind} pch)
        target_precompile_headers(${target} REUSE_FROM ${pch})
        # A program's own moc file is empty or holds one small window: loading a precompiled
        # header costs it more than it saves.
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            get_target_property(binary_dir ${target} BINARY_DIR)
            set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    kestrel_all_targets(${PROJECT_SOURCE_DIR} all)
    foreach(target IN LISTS all)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES
                AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/moc-own-headers)
        endif()
    endforeach()
endfunction()

function(kestrel_all_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        kestrel_all_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kestrel_share_precompiled_headers)

# kestrel_add_library(name [STATIC|SHARED] SOURCES ... LIBS ...)
# Public include directory is the folder of the calling CMakeLists.txt.
function(kestrel_add_library name)
    cmake_parse_arguments(L "STATIC;SHARED" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
    set(kind STATIC)
    if(L_SHARED)
        set(kind SHARED)
    endif()
    add_library(${name} ${kind} ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
    kestrel_target_defaults(${name})
    kestrel_unity(${name})
endfunction()

# kestrel_add_test(name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [PG_RUN pg_name])
# A Qt Test executable run headless by CTest. Label "pg" marks tests that need the
# throw-away PostgreSQL cluster that test.sh provides (PG* environment variables).
# PG_RUN: a test whose cases run on SQLite and in the cluster alike is built once and run
# twice; the second run is the CTest test pg_name, labelled "pg", and there
# TestPgCluster::runOnPg() is true.
function(kestrel_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT;PG_RUN" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test kestrel_testsupport ${T_LIBS})
    kestrel_target_defaults(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};KESTREL_BINARY_DIR=${PROJECT_BINARY_DIR}"
        TIMEOUT ${T_TIMEOUT})
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_PG_RUN)
        set(pg_labels pg ${T_LABELS})
        list(REMOVE_DUPLICATES pg_labels)
        add_test(NAME ${T_PG_RUN} COMMAND ${name})
        set_tests_properties(${T_PG_RUN} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};KESTREL_BINARY_DIR=${PROJECT_BINARY_DIR};KESTREL_TEST_DATABASE=pg"
            TIMEOUT ${T_TIMEOUT}
            LABELS "${pg_labels}")
    endif()
endfunction()

# kestrel_add_benchmark(name SOURCES ... LIBS ...): a Google Benchmark executable, never a test.
function(kestrel_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT TARGET benchmark::benchmark)
        message(STATUS "Google Benchmark not found: skipping ${name}")
        return()
    endif()
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
    kestrel_target_defaults(${name})
endfunction()

# kestrel_add_client_area(<area> SOURCES ... [LIBS ...])
# A business area of the desktop client (client/<area>) as the library kestrel_client_<area>,
# in the shape client/README.md gives: its data module under data/, its windows and editors
# under windows/, its rules under rules/, each a public include directory, on top of the
# client core. The area never links another area: it reaches them through the core's
# registries.
function(kestrel_add_client_area area)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    set(name kestrel_client_${area})
    add_library(${name} STATIC ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(part IN ITEMS data windows rules)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${part})
            target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${part})
        endif()
    endforeach()
    target_link_libraries(${name} PUBLIC kestrel_clientcore ${A_LIBS})
    kestrel_target_defaults(${name})
    kestrel_unity(${name})
endfunction()
