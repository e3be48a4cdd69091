# Korvane: make run | make test | make build | make bench
PREFIX ?= $(HOME)/.local/opt/korvane
BUILD  ?= build
JOBS   ?= $(shell nproc)

# Debian packages needed to build, test and benchmark.
PACKAGES = cmake g++ make pkg-config qt6-base-dev qt6-image-formats-plugins \
  libmpg123-dev libsndfile1-dev libsoxr-dev libsdl2-dev libasound2-dev \
  libcdio-dev libcdio-paranoia-dev zlib1g-dev libmp3lame-dev libmp3lame0 libgtest-dev \
  fonts-dejavu-core fonts-wine fonts-terminus-otb \
  desktop-file-utils libglib2.0-bin \
  xvfb xauth mpg123 sox lame

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test build bench deps configure clean install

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

bench: build
	bash bench/run.sh $(BUILD)

# Installs the program folder, never overwriting the user's library or skin file.
install: build
	mkdir -p "$(PREFIX)"
	cp -f $(BUILD)/korvane/korvane "$(PREFIX)/korvane"
	cd $(BUILD)/korvane && find . -type f ! -path ./korvane ! -path './Ripped/*' ! -path ./deflist.dat | while read -r f; do \
	  case "$$f" in ./Skins/skindata.dat) [ -e "$(PREFIX)/$$f" ] && continue;; esac; \
	  mkdir -p "$(PREFIX)/$$(dirname "$$f")"; cp -f "$$f" "$(PREFIX)/$$f"; done

run: install
	"$(PREFIX)/korvane"

clean:
	rm -rf $(BUILD)
