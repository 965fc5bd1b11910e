# The two commands of the README, as thin wrappers over scripts/ and CMake.
.PHONY: run test build

build:
	scripts/install-deps
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build
	build/release/host/corvantis-inventory

test:
	scripts/test
