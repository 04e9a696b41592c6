# The browser build's C libraries, each built with emcmake from its Debian source package into
# $(OUT)/prefix. A stamp per package, version and build number: a new version rebuilds it and what
# links it. Run by scripts/web-deps, which passes OUT, HERE and V_<package>=<version> for every package.
S := $(OUT)/stamps
stamp = $(S)/$(1)_$(V_$(1))$(if $(B_$(1)),+b$(B_$(1)))
# A change to one library's options raises its build number (B_<package>), which rebuilds that library
# alone; a change to how every library is built (build-lib) rebuilds them all.
RULES := $(HERE)/scripts/web/build-lib
LIB := $(HERE)/scripts/web/build-lib
# build-lib stamps the version; a numbered build renames the stamp to the number's.
numbered = $(if $(B_$(1)),@mv $(S)/$(1)_$(V_$(1)) $(call stamp,$(1)))
B_libsdl2-mixer := 2
B_libsdl2 := 1

# Only what the game uses: no shared libraries, programs, tests, docs or optional codecs.
all: $(foreach p,zlib libpng1.6 freetype libogg libvorbis mbedtls pugixml libsdl2 libsdl2-mixer libsdl2-ttf,$(call stamp,$(p)))

$(call stamp,zlib): $(RULES)
	+@$(LIB) zlib $(V_zlib) --configure --static

$(call stamp,libpng1.6): $(call stamp,zlib) $(RULES)
	+@$(LIB) libpng1.6 $(V_libpng1.6) -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
	  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON

$(call stamp,freetype): $(call stamp,zlib) $(RULES)
	+@$(LIB) freetype $(V_freetype) -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
	  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

$(call stamp,libogg): $(RULES)
	+@$(LIB) libogg $(V_libogg) --configure --host=wasm32-unknown-linux --disable-shared --enable-static

$(call stamp,libvorbis): $(call stamp,libogg) $(RULES)
	+@$(LIB) libvorbis $(V_libvorbis) --configure --host=wasm32-unknown-linux --disable-shared --enable-static --disable-docs --disable-examples --disable-oggtest --with-ogg=$(OUT)/prefix

$(call stamp,mbedtls): $(RULES)
	+@$(LIB) mbedtls $(V_mbedtls) -DENABLE_PROGRAMS=OFF -DENABLE_TESTING=OFF \
	  -DUSE_SHARED_MBEDTLS_LIBRARY=OFF -DUSE_STATIC_MBEDTLS_LIBRARY=ON -DMBEDTLS_FATAL_WARNINGS=OFF

$(call stamp,pugixml): $(RULES)
	+@$(LIB) pugixml $(V_pugixml) -DPUGIXML_BUILD_TESTS=OFF

# SDL as a page runs it: the WebGL renderer and the page's audio, events and timers. Left out: the
# subsystems it never opens, the stand-in drivers (dummy and disk audio, dummy and off-screen video),
# desktop OpenGL, and through SDL's own build switches the software renderer and the YUV conversions
# (the page draws through WebGL and shows no video frames).
$(call stamp,libsdl2): $(RULES)
	+@$(LIB) libsdl2 $(V_libsdl2) -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
	  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
	  -DSDL_FILESYSTEM=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF \
	  -DSDL_OPENGL=OFF "-DCMAKE_C_FLAGS=-DSDL_VIDEO_RENDER_SW=0 -DSDL_HAVE_YUV=0"
	$(call numbered,libsdl2)

# Vorbis through libvorbisfile linked in, as the desktop's mixer decodes it: its "shared" switch ignores
# SDL2MIXER_DEPS_SHARED and, left on, makes the mixer look for a library to load at run time, which a
# page cannot, so every tune would fail to load.
$(call stamp,libsdl2-mixer): $(call stamp,libsdl2) $(call stamp,libvorbis) $(RULES)
	+@$(LIB) libsdl2-mixer $(V_libsdl2-mixer) -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
	  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF \
	  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
	  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
	$(call numbered,libsdl2-mixer)

$(call stamp,libsdl2-ttf): $(call stamp,libsdl2) $(call stamp,freetype) $(RULES)
	+@$(LIB) libsdl2-ttf $(V_libsdl2-ttf) -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF

# Header-only: Debian's own copy, the version the desktop build uses.
NLOHMANN := $(shell dpkg-query -W -f='$${Version}' nlohmann-json3-dev 2>/dev/null | tr ':' '_')
all: $(S)/nlohmann-json_$(NLOHMANN)
$(S)/nlohmann-json_$(NLOHMANN):
	@mkdir -p $(OUT)/prefix/include && rm -rf $(OUT)/prefix/include/nlohmann
	@cp -r /usr/include/nlohmann $(OUT)/prefix/include/nlohmann
	@rm -f $(S)/nlohmann-json_* && touch $@
