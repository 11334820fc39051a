# Shared target conventions of the Kestrel build.

set(KESTREL_PCH_HEADERS
    <QtCore/QByteArray>
    <QtCore/QDateTime>
    <QtCore/QDebug>
    <QtCore/QHash>
    <QtCore/QList>
    <QtCore/QMap>
    <QtCore/QObject>
    <QtCore/QString>
    <QtCore/QStringList>
    <QtCore/QVariant>
    <memory>
    <vector>
    <string>
)

# One precompiled header of Qt Core for every target: each target compiling its own
# costs more than a third of a clean build. A target whose flags make the header
# unusable simply compiles without it.
add_library(kestrel_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/kestrel_pch.cpp)
target_link_libraries(kestrel_pch PRIVATE Qt6::Core)
target_compile_options(kestrel_pch PRIVATE -Wall -Wextra)
target_precompile_headers(kestrel_pch PRIVATE ${KESTREL_PCH_HEADERS})

# Warnings, standard and the shared precompiled Qt headers for one of our own targets.
function(kestrel_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_precompile_headers(${target} REUSE_FROM kestrel_pch)
endfunction()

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
endfunction()

# kestrel_add_test(name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# A Qt Test executable run headless by CTest. Label "pg" marks tests that need the
# throw-away PostgreSQL cluster that test.sh provides (PG* environment variables).
function(kestrel_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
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
endfunction()
