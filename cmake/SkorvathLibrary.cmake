# The one static library: the JUCE modules the system uses, compiled once, plus the
# system's own code from every source folder. Plug-in formats, the host, the tests
# and the benchmarks all link it.

# System libraries that this JUCE build expects.
pkg_check_modules(SK_SYSLIBS REQUIRED IMPORTED_TARGET
    libpng libjpeg zlib flac vorbis vorbisenc vorbisfile ogg)

# The parser behind the safe reader of outside XML documents (content/SafeXml).
pkg_check_modules(SK_EXPAT REQUIRED IMPORTED_TARGET expat)

add_library(skorvath STATIC)

set(SKORVATH_SOURCE_FOLDERS
    plugin parameters dsp content skin editor widgets lookandfeel browser resources)

# Our own sources get the usual warnings; JUCE's are left as they are. The test script's
# builds make them errors (SKORVATH_WARNINGS_AS_ERRORS).
set(SKORVATH_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
if(SKORVATH_WARNINGS_AS_ERRORS)
    list(APPEND SKORVATH_WARNINGS -Werror)
endif()
# Functions built for newer processors as well must compute what the base build does:
# no fused multiply-adds where the source has a multiply and an add.
set(SKORVATH_NUMERICS -ffp-contract=off)

foreach(folder IN LISTS SKORVATH_SOURCE_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
    target_sources(skorvath PRIVATE ${folder_sources})
    set_source_files_properties(${folder_sources} PROPERTIES
        COMPILE_OPTIONS "${SKORVATH_WARNINGS};${SKORVATH_NUMERICS}")
endforeach()

# Every embedded file (documents, fonts, icons) under resources/ goes into one binary-data
# library: header SkorvathBinaryData.h, namespace SkorvathBinaryData, one entry per file
# named after it ("ParameterDefinitions.xml" gives ParameterDefinitions_xml).
file(GLOB_RECURSE SKORVATH_RESOURCE_FILES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.xml"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.ttf"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.svg"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.png")
list(SORT SKORVATH_RESOURCE_FILES)

juce_add_binary_data(skorvath_binary_data
    HEADER_NAME SkorvathBinaryData.h
    NAMESPACE SkorvathBinaryData
    SOURCES ${SKORVATH_RESOURCE_FILES})

# This JUCE's rule only depends on the list of file names: an edited file must be
# embedded again as well.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_skorvath_binary_data/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS ${SKORVATH_RESOURCE_FILES})

target_link_libraries(skorvath PUBLIC skorvath_binary_data)

target_include_directories(skorvath PUBLIC
    "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_BINARY_DIR}/generated")

target_link_libraries(skorvath
    PRIVATE
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_core
        juce::juce_cryptography
        juce::juce_data_structures
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        PkgConfig::SK_EXPAT
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::SK_SYSLIBS)

target_compile_definitions(skorvath PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_VST3_CAN_REPLACE_VST2=0)

# Consumers see the module headers and the module-availability macros exactly as the
# library itself was compiled with them, without compiling the module sources again.
target_include_directories(skorvath INTERFACE
    $<TARGET_PROPERTY:skorvath,INCLUDE_DIRECTORIES>)
target_compile_definitions(skorvath INTERFACE
    $<TARGET_PROPERTY:skorvath,COMPILE_DEFINITIONS>)

target_compile_options(skorvath PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-declarations>)


# Files are written only when they change, so a new configure rebuilds nothing.
function(skorvath_write_if_changed path text)
    set(written "")
    if(EXISTS "${path}")
        file(READ "${path}" written)
    endif()
    if(NOT written STREQUAL text)
        file(WRITE "${path}" "${text}")
    endif()
endfunction()

# JUCE's audio formats are built from a copy with a fault of its FLAC reader mended; the mend
# is made only where the reader still has it. During a seek the decoder hands the reader only
# the channels the frame itself holds, yet the reader takes as many as the stream's header
# announced: a damaged file whose frame holds fewer channels made it read pointers that were
# never set. In the copy such a frame stops the reader, and its reads fail from then on, as a
# damaged file's should.
set(skorvath_audio_formats "${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp")
set(skorvath_flac_reader "${JUCE_MODULES_DIR}/juce_audio_formats/codecs/juce_FlacAudioFormat.cpp")
file(READ "${skorvath_flac_reader}" skorvath_flac_text)
set(skorvath_flac_write "        static_cast<FlacReader*> (client_data)->useSamples (buffer, (int) frame->header.blocksize);")
string(FIND "${skorvath_flac_text}" "${skorvath_flac_write}" skorvath_flac_write_at)
string(FIND "${skorvath_flac_text}" "        return true;
    }

    void useSamples" skorvath_flac_read_end_at)
if(skorvath_flac_write_at EQUAL -1 OR skorvath_flac_read_end_at EQUAL -1)
    message(STATUS "JUCE's FLAC reader checks each frame's channels already: not mended")
    set(skorvath_audio_formats_built "${skorvath_audio_formats}")
else()
    set(skorvath_mended_formats "${CMAKE_BINARY_DIR}/juce-audio-formats")
    string(REPLACE "${skorvath_flac_write}"
"        auto* reader = static_cast<FlacReader*> (client_data);

        if (frame->header.channels != reader->numChannels)
        {
            reader->ok = false;
            return FlacNamespace::FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        reader->useSamples (buffer, (int) frame->header.blocksize);"
        skorvath_flac_text "${skorvath_flac_text}")
    string(REPLACE "        return true;
    }

    void useSamples"
        "        return ok;
    }

    void useSamples" skorvath_flac_text "${skorvath_flac_text}")
    skorvath_write_if_changed("${skorvath_mended_formats}/codecs/juce_FlacAudioFormat.cpp" "${skorvath_flac_text}")
    # The module's own file, copied beside the mended reader so that its include of the reader
    # finds the copy first; its other includes fall back to the module's folder.
    file(READ "${skorvath_audio_formats}" skorvath_formats_text)
    set(skorvath_audio_formats_built "${skorvath_mended_formats}/juce_audio_formats.cpp")
    skorvath_write_if_changed("${skorvath_audio_formats_built}" "${skorvath_formats_text}")
    set_source_files_properties("${skorvath_audio_formats}" PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources(skorvath PRIVATE "${skorvath_audio_formats_built}")
    set_source_files_properties("${skorvath_audio_formats_built}" PROPERTIES
        INCLUDE_DIRECTORIES "${JUCE_MODULES_DIR}/juce_audio_formats")
endif()

# JUCE's changed-flags walk the flags of every parameter on every block, word by word and
# each of a word's flags in turn, with an atomic exchange per word, when hardly ever any flag
# is set: the plug-in clients do it for the parameters they report, the VST3 and LV2 hosting
# for the parameters they hand a plug-in. A word with no flag set is passed over. The mended
# header is built into JUCE's processors module here (its hosting) and included by the
# clients' copies (cmake/SkorvathPlugin.cmake); the mend is made only where it still applies.
set(skorvath_processors "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp")
file(READ "${JUCE_MODULES_DIR}/juce_audio_processors/utilities/juce_FlagCache.h" skorvath_flag_cache_text)
set(skorvath_flag_exchange "            const auto prevFlags = flags[flagIndex].exchange (0, std::memory_order_acq_rel);")
string(FIND "${skorvath_flag_cache_text}" "${skorvath_flag_exchange}" skorvath_flag_exchange_at)
set(skorvath_mended_flag_cache "")
if(skorvath_flag_exchange_at EQUAL -1)
    message(STATUS "JUCE's changed-flags pass over empty words already: not mended")
else()
    set(skorvath_mended_processors "${CMAKE_BINARY_DIR}/juce-audio-processors")
    set(skorvath_mended_flag_cache "${skorvath_mended_processors}/utilities/juce_FlagCache.h")
    string(REPLACE "${skorvath_flag_exchange}"
"            if (flags[flagIndex].load (std::memory_order_relaxed) == 0)
                continue;

${skorvath_flag_exchange}" skorvath_flag_cache_text "${skorvath_flag_cache_text}")
    skorvath_write_if_changed("${skorvath_mended_flag_cache}" "${skorvath_flag_cache_text}")
    # As with the audio formats: the module's file beside the mended header finds it first.
    file(READ "${skorvath_processors}" skorvath_processors_text)
    set(skorvath_processors_built "${skorvath_mended_processors}/juce_audio_processors.cpp")
    skorvath_write_if_changed("${skorvath_processors_built}" "${skorvath_processors_text}")
    set_source_files_properties("${skorvath_processors}" PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources(skorvath PRIVATE "${skorvath_processors_built}")
    set_source_files_properties("${skorvath_processors_built}" PROPERTIES
        INCLUDE_DIRECTORIES "${JUCE_MODULES_DIR}/juce_audio_processors")
endif()

# JUCE's FLAC reader shifts negative samples left, which is undefined in C++17 though every
# compiler here does the arithmetic shift it means; under the undefined-behaviour sanitizer
# that one check is left out for JUCE's audio-format sources, so FLAC can be tested at all.
if(SKORVATH_SANITIZE MATCHES "undefined")
    set_source_files_properties("${skorvath_audio_formats_built}"
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=shift-base")
endif()
