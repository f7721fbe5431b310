#!/usr/bin/env bash
# Builds a signed Linux release: a release build (QZ_RELEASE_BUILD=ON), its
# install tree, a per-user self-extracting installer (makeself), the
# installer's minisign signature and the update manifest that offers it.
#
#   scripts/package-release.sh --secret-key KEY --daemon DIR --base-url URL [options]
#
#   --secret-key KEY    the publisher's minisign secret key (kept outside the
#                       repository; an encrypted one asks for its password)
#   --daemon DIR        the capture daemon the release carries: a folder with
#                       quorvane-daemon.exe (and whatever it needs beside it)
#   --base-url URL      the https folder the installer will be served from
#   --out DIR           where the files go (default: dist)
#   --build-dir DIR     the release build folder (default: build-release)
#   --version X.Y.Z     build this version instead of the project's
#   --manifest-url URL  the update manifest address compiled in (default:
#                       the build settings' release server)
#   --public-key FILE   the public key compiled in (default: recreated from
#                       the secret key)
#   --notes TEXT        the release notes of the manifest
#
# Writes to --out: quorvane-zevovevor-{version}-linux-x86_64.run, its
# .minisig, and latest.json (version, notes, pub_date and the linux-x86_64
# entry with url and signature).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
. scripts/lib/configure.sh

usage() { sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

secret_key='' daemon_dir='' base_url='' out=dist build_dir=build-release version='' manifest_url='' public_key='' notes=''
while [ $# -gt 0 ]; do
  case "$1" in
    --secret-key) secret_key=$2; shift ;;
    --daemon) daemon_dir=$2; shift ;;
    --base-url) base_url=${2%/}; shift ;;
    --out) out=$2; shift ;;
    --build-dir) build_dir=$2; shift ;;
    --version) version=$2; shift ;;
    --manifest-url) manifest_url=$2; shift ;;
    --public-key) public_key=$2; shift ;;
    --notes) notes=$2; shift ;;
    -h|--help) usage ;;
    *) echo "unknown option: $1" >&2; usage ;;
  esac
  shift
done
if [ -z "$secret_key" ] || [ -z "$daemon_dir" ] || [ -z "$base_url" ]; then usage; fi
[ -f "$secret_key" ] || { echo "no secret key at $secret_key" >&2; exit 1; }
[ -f "$daemon_dir/quorvane-daemon.exe" ] || { echo "$daemon_dir holds no quorvane-daemon.exe" >&2; exit 1; }
case "$base_url" in https://*) ;; *) echo "--base-url must be an https address" >&2; exit 1 ;; esac
for tool in cmake makeself minisign python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The public key compiled in must be the signing key's.
if [ -z "$public_key" ]; then
  public_key=$work/release.pub
  minisign -R -s "$secret_key" -p "$public_key" >/dev/null
fi
pubkey_setting=$(base64 -w0 <"$public_key")

echo "==> configuring the release build ($build_dir)"
settings=(-DCMAKE_BUILD_TYPE=Release -DQZ_RELEASE_BUILD=ON -DQZ_BUILD_TESTS=OFF
          "-DQZ_VERSION_STAMP=$version" "-DQZ_UPDATER_PUBKEY=$pubkey_setting")
[ -n "$manifest_url" ] && settings+=("-DQZ_UPDATE_MANIFEST_URL=$manifest_url")
qz_configure "$build_dir" "$build_dir/configure.log" "${settings[@]}"
echo "==> building the program"
cmake --build "$build_dir" --target quorvane-zevovevor-bin -j"$(nproc)"

# What the build stamped in, read back from the build itself.
version=$(sed -n 's/.*"version": "\(.*\)".*/\1/p' "$build_dir/gui/host/shell-config.json" | head -n1)
name=quorvane-zevovevor-$version-linux-x86_64.run

echo "==> laying out the install tree"
payload=$work/payload
app=$payload/app
mkdir -p "$app/daemon" "$payload/icons"
cp "$build_dir/bundle/quorvane-zevovevor-bin" "$build_dir/bundle/quorvane-zevovevor" "$app/"
strip --strip-unneeded "$app/quorvane-zevovevor-bin"
cp -R "$daemon_dir/." "$app/daemon/"
chmod 755 "$app/daemon/quorvane-daemon.exe"
cp gui/host/installer/linux/uninstall.sh "$app/uninstall.exe"
cp gui/host/installer/linux/install.sh gui/host/installer/linux/com.quorvane.desktop "$payload/"
chmod 755 "$app/uninstall.exe" "$payload/install.sh"
cp gui/host/icons/icon.svg "$payload/icons/scalable.svg"
# Every size in the Windows icon file becomes a freedesktop icon.
python3 - gui/host/icons/icon.ico "$payload/icons" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
count = struct.unpack_from('<HHH', data)[2]
for i in range(count):
    w, h, _, _, _, _, size, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
    image = data[offset:offset + size]
    if image.startswith(b'\x89PNG'):
        w = w or 256
        open(f'{sys.argv[2]}/{w}x{w}.png', 'wb').write(image)
PY

echo "==> making the installer"
mkdir -p "$out"
makeself --quiet --nox11 --sha256 "$payload" "$out/$name" "Quorvane Zevovevor $version" ./install.sh >/dev/null

echo "==> signing"
rm -f "$out/$name.minisig"
minisign -S -s "$secret_key" -m "$out/$name" -x "$out/$name.minisig" \
  -t "Quorvane Zevovevor version:$version platform:linux-x86_64" >/dev/null

python3 - "$out/latest.json" "$version" "$notes" "$base_url/$name" "$out/$name.minisig" <<'PY'
import datetime, json, sys
path, version, notes, url, sig = sys.argv[1:6]
manifest = {
    'version': version,
    'notes': notes,
    'pub_date': datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ'),
    'platforms': {'linux-x86_64': {'url': url, 'signature': open(sig).read()}},
}
with open(path, 'w') as f:
    json.dump(manifest, f, indent=2)
    f.write('\n')
PY
echo "==> $out/$name, $out/$name.minisig, $out/latest.json"
