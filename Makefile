# The commands of the README, as thin wrappers over scripts/ and CMake.
.PHONY: run test build package

build:
	scripts/install-deps
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build
	build/release/host/corvantis-inventory

# The Debian package, build/release/corvantis-inventory_VERSION_amd64.deb.
package: build
	cpack --preset release

test:
	scripts/test
