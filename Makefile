# Korvane: make run | make test | make build | make deb | make bench | make sanitize | make tsan | make fuzz
PREFIX ?= $(HOME)/.local/opt/korvane
# The user's data folder (manual page, shell completion) and command folder.
DATA_HOME ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)
BIN_HOME  ?= $(HOME)/.local/bin
BUILD  ?= build
JOBS   ?= $(shell nproc)

# Debian packages needed to build, test and benchmark.
PACKAGES = cmake g++ make pkg-config qt6-base-dev qt6-image-formats-plugins \
  libmpg123-dev libsndfile1-dev libsoxr-dev libsdl2-dev libasound2-dev \
  libcdio-dev libcdio-paranoia-dev zlib1g-dev libmp3lame-dev libmp3lame0 libgtest-dev \
  libtag1-dev libflac-dev libdiscid-dev flac ffmpeg parallel \
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libopusenc-dev libogg-dev opus-tools \
  libxcb1-dev libxcb-shape0-dev \
  libebur128-dev loudgain \
  fonts-dejavu-core fonts-wine fonts-terminus-otb \
  desktop-file-utils libglib2.0-bin appstream \
  qt6-wayland weston \
  xvfb xauth mpg123 sox lame clang libclang-rt-14-dev \
  dbus playerctl

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Checked builds, each in a folder of its own.
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD     ?= build-fuzz
FUZZ_SECONDS   ?= 60
# Any sanitizer report fails the process; the leaks of system libraries that
# the test suite cannot free are listed in tests/lsan.supp.
ASAN_OPTS  = detect_leaks=1:halt_on_error=1
UBSAN_OPTS = halt_on_error=1:print_stacktrace=1
SANITIZE_ENV = ASAN_OPTIONS=$(ASAN_OPTS) UBSAN_OPTIONS=$(UBSAN_OPTS) \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
# While the tests run, reports go to files: a program a test starts may fail
# without the test noticing, its report fails the run all the same.
SANITIZE_REPORTS = $(abspath $(SANITIZE_BUILD))/reports

.PHONY: run test build bench deps configure clean install sanitize tsan fuzz deb deb-check

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# twice: as the machine is (CI has no session bus), then in a session bus of
# its own, as on a desktop.
sanitize: deps
	@[ -f $(SANITIZE_BUILD)/CMakeCache.txt ] || cmake -S . -B $(SANITIZE_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF
	env $(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(call sanitized_run,plain,)
	$(call sanitized_run,session-bus,dbus-run-session --)

# $(call sanitized_run,NAME,PREFIX): the suite with reports in reports/NAME.
define sanitized_run
	@rm -rf $(SANITIZE_REPORTS)/$(1) && mkdir -p $(SANITIZE_REPORTS)/$(1)
	@echo "== make sanitize: $(1)"
	cd $(SANITIZE_BUILD) && env $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=$(ASAN_OPTS):log_path=$(SANITIZE_REPORTS)/$(1)/asan \
	  UBSAN_OPTIONS=$(UBSAN_OPTS):log_path=$(SANITIZE_REPORTS)/$(1)/ubsan \
	  $(2) ctest --output-on-failure -j $(JOBS) --timeout 600; rc=$$?; \
	if [ -n "$$(ls $(SANITIZE_REPORTS)/$(1))" ]; then cat $(SANITIZE_REPORTS)/$(1)/*; \
	  echo "sanitizer reports: $(SANITIZE_REPORTS)/$(1)"; exit 1; fi; exit $$rc
endef

# The threaded tests under ThreadSanitizer: the library's parts on several
# cores, the command line's workers, encoder streams on many threads. Qt is
# not built with it, so its own locks are unseen; the pool's hand-over is
# marked in platform/base/Parallel.h. A test that starts a program forks while its
# threads run; ThreadSanitizer would end such a child at its first thread,
# which is no race and not what is checked here.
TSAN_BUILD ?= build-tsan
TSAN_REPORTS = $(abspath $(TSAN_BUILD))/reports
TSAN_TESTS = LibraryStore|Library\.|LibraryStart|library_file|StreamsOnManyThreads|CliProcess
tsan: deps
	@[ -f $(TSAN_BUILD)/CMakeCache.txt ] || cmake -S . -B $(TSAN_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TSAN=ON -DKORVANE_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target korvane-convert test_library test_encoder \
	  test_cli test_fuzzcases
	@rm -rf $(TSAN_REPORTS) && mkdir -p $(TSAN_REPORTS)
	cd $(TSAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS=halt_on_error=1:die_after_fork=0:second_deadlock_stack=1:log_path=$(TSAN_REPORTS)/tsan:suppressions=$(CURDIR)/tests/tsan.supp \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -R '$(TSAN_TESTS)'; rc=$$?; \
	if [ -n "$$(ls $(TSAN_REPORTS))" ]; then cat $(TSAN_REPORTS)/*; \
	  echo "ThreadSanitizer reports: $(TSAN_REPORTS)"; exit 1; fi; exit $$rc

# Every fuzz target for FUZZ_SECONDS seconds, all at once (clang, libFuzzer).
fuzz: deps
	@[ -f $(FUZZ_BUILD)/CMakeCache.txt ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target korvane_fuzzers
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# What only the benchmarks measure against: a peer player on its null output.
# A target's variable reaches its prerequisites, so deps installs these too.
BENCH_PACKAGES = qmmp
bench: PACKAGES += $(BENCH_PACKAGES)
bench: build
	bash bench/run.sh $(BUILD)

# The Debian package, from a build folder of its own in Release, with the
# program folder under /usr/lib/korvane; lintian must find no error in it.
DEB_BUILD ?= build-deb
DEB_TOOLS = dpkg-dev lintian
deb:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(DEB_TOOLS)"
	@[ -f $(DEB_BUILD)/CMakeCache.txt ] || cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_INSTALL_PREFIX=/usr -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB -B $(CURDIR)
	@rm -rf _CPack_Packages
	lintian --fail-on error $$(ls -t korvane_*.deb | head -1)

# Installs the package, runs it for a new user, removes it (root only: it
# installs on this machine and adds and deletes a user).
deb-check: deb
	$(SUDO) bash dist/check-deb.sh $$(ls -t korvane_*.deb | head -1)

# Installs the program folder, never overwriting the user's library or skin file,
# and the launcher: the menu entry and the icon.
install: build
	mkdir -p "$(PREFIX)"
	cp -f $(BUILD)/korvane/korvane "$(PREFIX)/korvane"
	cd $(BUILD)/korvane && find . -type f ! -path ./korvane ! -path './Ripped/*' ! -path ./deflist.dat | while read -r f; do \
	  case "$$f" in ./Skins/skindata.dat) [ -e "$(PREFIX)/$$f" ] && continue;; esac; \
	  mkdir -p "$(PREFIX)/$$(dirname "$$f")"; cp -f "$$f" "$(PREFIX)/$$f"; done
	$(BUILD)/tools/korvane-desktop-install "$(PREFIX)/korvane"
	install -D -m 644 $(BUILD)/dist/io.github.korvane.Korvane.metainfo.xml \
	  "$(DATA_HOME)/metainfo/io.github.korvane.Korvane.metainfo.xml"
	install -D -m 644 app/korvane.1 "$(DATA_HOME)/man/man1/korvane.1"
	install -D -m 644 convert/korvane-convert.1 "$(DATA_HOME)/man/man1/korvane-convert.1"
	install -D -m 644 convert/korvane-convert.bash "$(DATA_HOME)/bash-completion/completions/korvane-convert"
	@# man looks in ~/.local/share/man for commands found in ~/.local/bin; a file of
	@# that name that is not our link is left alone.
	@mkdir -p "$(BIN_HOME)"; link="$(BIN_HOME)/korvane-convert"; \
	if [ -L "$$link" ] || [ ! -e "$$link" ]; then ln -sfn "$(PREFIX)/korvane-convert" "$$link"; \
	else echo "$$link exists and is not Korvane's link: left as it is"; fi

run: install
	"$(PREFIX)/korvane"

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
