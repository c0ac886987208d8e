# Thin entry points; the work is in scripts/.
.PHONY: run test build setup preview bench clean

run:
	@scripts/run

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

clean:
	rm -rf build ui/dist
