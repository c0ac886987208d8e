# Thin entry points; the work is in scripts/.
.PHONY: run offline test build setup preview bench player package deb clean

run:
	@scripts/run

# Cantora with nothing but the development service: its LRCLIB stand-in and fixtures included.
offline:
	@scripts/run --offline

test:
	@scripts/test

build: setup
	@scripts/build

setup:
	@scripts/setup

preview:
	@scripts/preview

bench:
	@scripts/bench

# A scripted MPRIS player posing as Spotify, for trying Cantora without a music player.
player:
	@scripts/player

# The Linux installation archive, its minisign signature and its release manifest (CANTORA_SIGNING_KEY).
package: setup
	@scripts/package

# The Debian package of the release build: build/deb/cantora_<version>_amd64.deb.
deb: setup
	@scripts/deb

clean:
	rm -rf build ui/dist
