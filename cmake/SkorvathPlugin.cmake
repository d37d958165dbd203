# The plug-in formats: VST3, LV2 and the Standalone application, all around the one
# `skorvath` library, which also holds the factory createPluginFilter().

set(SKORVATH_LV2_URI "https://kelvra.invalid/plugins/skorvath2" CACHE STRING "URI of the LV2 plug-in")

# The MD5 digest (hex) that the developer key file must hold. Release branches never
# read the key file, whatever this holds.
set(SKORVATH_DEVELOPER_KEY_DIGEST "c91403961b5027c8613e383a933a77d4" CACHE STRING
    "Digest of the developer key")

set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/plugin/DataFolders.cpp" APPEND PROPERTY
    COMPILE_DEFINITIONS "SKORVATH_DEVELOPER_KEY_DIGEST=\"${SKORVATH_DEVELOPER_KEY_DIGEST}\"")

# JUCE's LV2 step loads the plug-in at build time to write the bundle's descriptions, and
# the plug-in reads the user's settings file: run that step in a home folder of the build
# tree, so the bundle's parameter defaults are the embedded default state's whoever builds.
# JUCE takes a target named juce_lv2_helper as its step when one exists; ours runs JUCE's
# own program (built here under another name) in that home.
get_target_property(skorvath_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
add_executable(skorvath_lv2_turtle_dump
    "${skorvath_juce_modules}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp")
target_compile_features(skorvath_lv2_turtle_dump PRIVATE cxx_std_17)
target_link_libraries(skorvath_lv2_turtle_dump PRIVATE ${CMAKE_DL_LIBS})

add_executable(juce_lv2_helper "${CMAKE_CURRENT_SOURCE_DIR}/tools/Lv2ManifestHelper.cpp")
target_compile_options(juce_lv2_helper PRIVATE ${SKORVATH_WARNINGS})
target_compile_definitions(juce_lv2_helper PRIVATE
    "SKORVATH_LV2_MANIFEST_PROGRAM=\"$<TARGET_FILE:skorvath_lv2_turtle_dump>\""
    "SKORVATH_LV2_MANIFEST_HOME=\"${CMAKE_BINARY_DIR}/lv2-manifest-home\"")
add_dependencies(juce_lv2_helper skorvath_lv2_turtle_dump)

juce_add_plugin(SkorvathPlugin
    PRODUCT_NAME "Skorvath 2"
    COMPANY_NAME "Kelvra Group"
    COMPANY_WEBSITE "https://kelvra.invalid"
    # a contact under the product's own reserved domain; LV2 takes it as a mailto address
    COMPANY_EMAIL "support@kelvra.invalid"
    DESCRIPTION "Multiband Distortion Unit"
    BUNDLE_ID "invalid.kelvra.skorvath2"
    PLUGIN_MANUFACTURER_CODE kvrg
    PLUGIN_CODE SK58
    VERSION 2.3.2
    FORMATS VST3 LV2 Standalone
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_SYNTH FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Distortion
    LV2URI "${SKORVATH_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# This JUCE's plug-in client only sees the URI when it arrives as a definition;
# without it the manifest falls back to the product name.
target_compile_definitions(SkorvathPlugin PUBLIC
    "JucePlugin_LV2URI=\"${SKORVATH_LV2_URI}\"")

target_link_libraries(SkorvathPlugin PRIVATE skorvath)

# The VST3 bundle is built from a copy of this JUCE's client with faults mended at the root;
# each mend is made only where the client still has the fault.
set(skorvath_vst3_client "${skorvath_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(skorvath_vst3_wrapper "${skorvath_juce_modules}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(skorvath_mended_folder "${CMAKE_BINARY_DIR}/juce-vst3-client")
file(READ "${skorvath_vst3_wrapper}" skorvath_wrapper_text)
set(skorvath_client_mended FALSE)

# A module header the client includes, mended in a copy beside the client's copy, which
# includes it instead. The header's other users (the hosting code, the LV2 client) keep the
# original; what a mend changes is instantiated only by the VST3 client.
function(skorvath_mend_client_header header from to what)
    set(include_line "#include <${header}>")
    file(READ "${skorvath_juce_modules}/${header}" header_text)
    string(FIND "${header_text}" "${from}" from_at)
    string(FIND "${skorvath_wrapper_text}" "${include_line}" include_at)
    if(from_at EQUAL -1 OR include_at EQUAL -1)
        message(STATUS "JUCE's VST3 client ${what} already: not mended")
        return()
    endif()
    string(REPLACE "${from}" "${to}" header_text "${header_text}")
    get_filename_component(name "${header}" NAME)
    skorvath_write_if_changed("${skorvath_mended_folder}/${name}" "${header_text}")
    string(REPLACE "${include_line}" "#include \"${name}\"" wrapper_text "${skorvath_wrapper_text}")
    set(skorvath_wrapper_text "${wrapper_text}" PARENT_SCOPE)
    set(skorvath_client_mended TRUE PARENT_SCOPE)
endfunction()

# The client keeps the run loops its editors got from their hosts in a multiset and, when one
# editor closes, erases its loop by value: every entry of a loop that the host shares between
# editors (JUCE's own hosting and Ardour share one) goes, and the editors still open stop
# receiving their events, so they no longer draw. In the copy the closing editor takes out one
# entry only.
set(skorvath_erase_all "refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });")
string(FIND "${skorvath_wrapper_text}" "${skorvath_erase_all}" skorvath_erase_at)
if(skorvath_erase_at EQUAL -1)
    message(STATUS "JUCE's VST3 client takes out one run loop entry already: not mended")
else()
    string(REPLACE "${skorvath_erase_all}"
        "refreshAttachedEventLoop ([this, runLoop] { const auto entry = hostRunLoops.find (runLoop); if (entry != hostRunLoops.end()) hostRunLoops.erase (entry); });"
        skorvath_wrapper_text "${skorvath_wrapper_text}")
    set(skorvath_client_mended TRUE)
endif()

# Every block, the client maps the host's input buses onto its own buffer through a copy of
# each bus's channel mapping, whose index table is a vector: an allocation and a free on the
# audio thread per bus and block. The mapping is read in place.
skorvath_mend_client_header("juce_audio_processors/format_types/juce_VST3Common.h"
    "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];"
    "reads the channel mappings in place")

# The client reports the parameters the plug-in changed through JUCE's changed-flags, which
# the library's build mends (cmake/SkorvathLibrary.cmake); the copy includes the mended header.
set(skorvath_flag_cache_include "#include <juce_audio_processors/utilities/juce_FlagCache.h>")
set(skorvath_mended_flag_cache_include "#include \"${skorvath_mended_flag_cache}\"")
if(skorvath_mended_flag_cache)
    string(REPLACE "${skorvath_flag_cache_include}" "${skorvath_mended_flag_cache_include}"
        skorvath_wrapper_text "${skorvath_wrapper_text}")
    set(skorvath_client_mended TRUE)
endif()

if(skorvath_client_mended)
    set(skorvath_mended_wrapper "${skorvath_mended_folder}/juce_VST3_Wrapper.cpp")
    skorvath_write_if_changed("${skorvath_mended_wrapper}" "${skorvath_wrapper_text}")
    set_source_files_properties("${skorvath_vst3_client}" TARGET_DIRECTORY SkorvathPlugin_VST3
        PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources(SkorvathPlugin_VST3 PRIVATE "${skorvath_mended_wrapper}")
    # The copy's own includes are relative to the client's folder.
    target_include_directories(SkorvathPlugin_VST3 PRIVATE
        "${skorvath_juce_modules}/juce_audio_plugin_client/VST3")
endif()

# JUCE's LV2 client walks the same changed-flags at the end of every run: it is built from a
# copy that includes the mended header.
set(skorvath_lv2_client_entry "${skorvath_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
set(skorvath_lv2_client_built "${skorvath_lv2_client_entry}")
file(READ "${skorvath_juce_modules}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp" skorvath_lv2_client_text)
string(FIND "${skorvath_lv2_client_text}" "${skorvath_flag_cache_include}" skorvath_lv2_flags_at)
if(skorvath_mended_flag_cache AND NOT skorvath_lv2_flags_at EQUAL -1)
    string(REPLACE "${skorvath_flag_cache_include}" "${skorvath_mended_flag_cache_include}"
        skorvath_lv2_client_text "${skorvath_lv2_client_text}")
    set(skorvath_lv2_client_built "${CMAKE_BINARY_DIR}/juce-lv2-client/juce_LV2_Client.cpp")
    skorvath_write_if_changed("${skorvath_lv2_client_built}" "${skorvath_lv2_client_text}")
    set_source_files_properties("${skorvath_lv2_client_entry}" TARGET_DIRECTORY SkorvathPlugin_LV2
        PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources(SkorvathPlugin_LV2 PRIVATE "${skorvath_lv2_client_built}")
    # The copy's own includes are relative to the client's folder.
    target_include_directories(SkorvathPlugin_LV2 PRIVATE
        "${skorvath_juce_modules}/juce_audio_plugin_client/LV2")
endif()

# The LV2 entry is our own (lv2/), around JUCE's wrapper, whose entry points are built under
# other names for it: LV2 hosts read control ports, which JUCE's wrapper does not give.
set_property(SOURCE "${skorvath_lv2_client_built}" APPEND PROPERTY COMPILE_DEFINITIONS
    "lv2_descriptor=juce_lv2_descriptor" "lv2ui_descriptor=juce_lv2ui_descriptor")
file(GLOB skorvath_lv2_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/lv2/*.cpp")
target_sources(SkorvathPlugin_LV2 PRIVATE ${skorvath_lv2_sources})
set_source_files_properties(${skorvath_lv2_sources} PROPERTIES COMPILE_OPTIONS "${SKORVATH_WARNINGS}")
target_link_libraries(SkorvathPlugin_LV2 PRIVATE skorvath)

# The library is built with default visibility; inside a loadable bundle its symbols
# stay private, so that a host or another plug-in with the same code cannot bind to them.
foreach(kind VST3 LV2)
    target_link_options(SkorvathPlugin_${kind} PRIVATE
        "LINKER:--exclude-libs,libskorvath.a:libskorvath_binary_data.a")
endforeach()

# Where the built bundles end up, for the tests that load them and for installing.
get_target_property(SKORVATH_VST3_BUNDLE SkorvathPlugin_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(SKORVATH_LV2_BUNDLE SkorvathPlugin_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
set(SKORVATH_STANDALONE_APP "$<TARGET_FILE:SkorvathPlugin_Standalone>")

# Install: bundles into the usual per-format folders below the prefix (lib/vst3,
# lib/lv2), the application into bin. For a per-user install give
# -DSKORVATH_VST3_INSTALL_DIR=$HOME/.vst3 -DSKORVATH_LV2_INSTALL_DIR=$HOME/.lv2.
include(GNUInstallDirs)
set(SKORVATH_VST3_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/vst3" CACHE STRING "Install folder of the VST3 bundle")
set(SKORVATH_LV2_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/lv2" CACHE STRING "Install folder of the LV2 bundle")

install(DIRECTORY "${SKORVATH_VST3_BUNDLE}"
    DESTINATION "${SKORVATH_VST3_INSTALL_DIR}" USE_SOURCE_PERMISSIONS COMPONENT plugin)
install(DIRECTORY "${SKORVATH_LV2_BUNDLE}"
    DESTINATION "${SKORVATH_LV2_INSTALL_DIR}" USE_SOURCE_PERMISSIONS COMPONENT plugin)
install(TARGETS SkorvathPlugin_Standalone RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT plugin)
