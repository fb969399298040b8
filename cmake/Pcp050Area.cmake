# One static library per source area. Sources are found by globbing so that a new unit only needs
# its files; `.sql` files beside a unit are compiled in as Qt resources under ":/sql/<area>/...".
function(pcp050_area target)
    cmake_parse_arguments(AREA "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
    set(sources)
    set(sqlfiles)
    foreach(dir IN LISTS AREA_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.h
             ${CMAKE_SOURCE_DIR}/src/${dir}/*.ui)
        list(APPEND sources ${found})
        file(GLOB_RECURSE sql CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.sql)
        list(APPEND sqlfiles ${sql})
    endforeach()
    foreach(pattern IN LISTS AREA_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    if(NOT sources)
        # An area that has no units yet still gives a library, so that its dependants link.
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        file(WRITE ${stub} "// This area has no units yet.\n")
        list(APPEND sources ${stub})
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${AREA_DEPS})
    if(sqlfiles)
        set(aliases)
        foreach(f IN LISTS sqlfiles)
            file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${f})
            set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${rel})
        endforeach()
        qt_add_resources(${target} "${target}_sql" PREFIX "/sql" BASE ${CMAKE_SOURCE_DIR}/src
                         FILES ${sqlfiles})
    endif()
endfunction()

# One QtTest program per tst_*.cpp file, named after the file.
# A test links only the area it tests, so that one area's tests build while another is half done.
function(pcp050_tests dir)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/tst_*.cpp)
    foreach(src IN LISTS tests)
        get_filename_component(name ${src} NAME_WE)
        add_executable(${name} ${src})
        target_link_libraries(${name} PRIVATE pcp050_testsupport Qt6::Test ${ARGN})
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC"
            TIMEOUT 600)
    endforeach()
endfunction()
