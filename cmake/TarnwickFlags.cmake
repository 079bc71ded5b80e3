# One interface target carries the language level, warnings and Qt's strictness switches.
add_library(tarnwick_flags INTERFACE)
target_compile_features(tarnwick_flags INTERFACE cxx_std_20)
target_compile_options(tarnwick_flags INTERFACE
  -Wall -Wextra -Wpedantic -Woverloaded-virtual -Wold-style-cast
  -Wshadow -Wnon-virtual-dtor -Wcast-qual)
if(TARNWICK_WERROR)
  target_compile_options(tarnwick_flags INTERFACE -Werror)
endif()
target_compile_definitions(tarnwick_flags INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_USE_QSTRINGBUILDER
  QT_STRICT_ITERATORS
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS)
if(WIN32)
  # Windows 10 and later: the compiler's own default, stated for every target alike (the local
  # service's HTTP library asks for it, and the precompiled headers must fit every target).
  target_compile_definitions(tarnwick_flags INTERFACE _WIN32_WINNT=0x0A00)
endif()
if(TARNWICK_SANITIZE)
  target_compile_options(tarnwick_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tarnwick_flags INTERFACE -fsanitize=address,undefined)
endif()
if(TARNWICK_TSAN)
  # ThreadSanitizer for the one threaded path (the verified download's writer thread); it
  # cannot be combined with AddressSanitizer, so it is a build of its own (preset tsan).
  target_compile_options(tarnwick_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tarnwick_flags INTERFACE -fsanitize=thread)
endif()
if(TARNWICK_FUZZ)
  # Every library instrumented for the fuzzer, under AddressSanitizer; the fuzz targets link the
  # fuzzer's runtime themselves. (clang 14 cannot compile coroutines with the fuzzer's coverage
  # and UndefinedBehaviorSanitizer together, so the latter stays with the test build.)
  target_compile_options(tarnwick_flags INTERFACE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  target_link_options(tarnwick_flags INTERFACE -fsanitize=address)
endif()
if(NOT WIN32)
  # LLVM's linker: the test trees link some sixty sanitizer programs against the toolkit, where it
  # takes a fraction of the GNU linker's time.
  find_program(TARNWICK_LLD ld.lld)
  if(TARNWICK_LLD)
    target_link_options(tarnwick_flags INTERFACE -fuse-ld=lld)
  endif()
endif()
