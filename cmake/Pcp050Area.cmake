# One static library per source area. Sources are found by globbing so that a new unit only needs
# its files; `.sql` files beside a unit are compiled in as Qt resources under ":/sql/<area>/...".
#
# An area may include only its own headers and those of the areas it depends on (DEPS, and theirs
# in turn): every build checks its sources' includes against that, so a unit that reaches up a
# layer fails the build with the file and the line, whether or not the header has code to link.
set(PCP050_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)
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

    set(allowed ${AREA_DIRS})
    foreach(dep IN LISTS AREA_DEPS)
        get_property(reachable GLOBAL PROPERTY PCP050_AREA_REACHES_${dep})
        list(APPEND allowed ${reachable})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY PCP050_AREA_REACHES_${target} ${allowed})
    list(JOIN allowed "|" allowed_text)
    list(JOIN sources "|" sources_text)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_layers.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DAREA=${target} -DALLOWED=${allowed_text}
                -DSOURCES=${sources_text} -DROOT=${CMAKE_SOURCE_DIR}/src -DSTAMP=${stamp}
                -P ${PCP050_LAYER_CHECK}
        DEPENDS ${sources} ${PCP050_LAYER_CHECK}
        COMMENT "Checking the includes of ${target} against its layers"
        VERBATIM)
    add_custom_target(${target}_layers DEPENDS ${stamp})
    add_dependencies(${target} ${target}_layers)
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
