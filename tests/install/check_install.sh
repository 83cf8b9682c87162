#!/usr/bin/env bash
# check_install.sh BUILD APP_ID VERSION SOURCE
#
# The program as `cmake --install` lays it out under a prefix inside DESTDIR: every file a
# desktop looks for, accepted by the desktop's own validators, manual pages that render
# cleanly and describe every operation, and both programs running from there (the window
# program finding its help pages beside its data). Two prefixes, so that nothing depends
# on the one chosen when the build was configured.
set -uo pipefail
build=$1 id=$2 version=$3 source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }

# The value of a key in the desktop entry's main group.
desktop_key() { sed -n "s/^$2=//p" "$1"; }

check_prefix() {
    local prefix=$1 dest=$work/dest$2
    if ! DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
        fail "install to $prefix: $(tail -3 "$work/install.log")"
        return
    fi
    local root=$dest$prefix share=$dest$prefix/share
    echo "== $root"

    local f
    for f in bin/pindle bin/pindle-batch libexec/pindle/pindle-metafile libexec/pindle/pindle-decoder \
        libexec/pindle/pindle-video-decoder; do
        [[ -f $root/$f && -x $root/$f ]] || fail "$f is missing or not executable"
    done
    for f in share/pindle/help/index.html share/pindle/help/faq.html \
        share/pindle/help/index_en.html share/pindle/help/faq_en.html \
        "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
        share/man/man1/pindle.1 share/man/man1/pindle-batch.1 \
        share/pindle/models/face_detection_back_256x256_barracuda.onnx \
        share/pindle/models/face_detection_front_128x128_barracuda.onnx share/pindle/models/LICENSE \
        "share/icons/hicolor/scalable/apps/$id.svg"; do
        [[ -s $root/$f ]] || fail "$f is missing or empty"
    done
    grep -q '<svg' "$share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"
    local size png
    for size in 16 32 48 64 128 256; do
        png=$share/icons/hicolor/${size}x$size/apps/$id.png
        if [[ ! -f $png ]]; then
            fail "no icon at $size pixels"
        elif [[ $(png_size "$png") != "${size}x$size" ]]; then
            fail "the $size-pixel icon is $(png_size "$png")"
        fi
    done

    # The desktop entry: valid without a remark, naming the program, its icon and the
    # picture types it opens.
    local desktop=$share/applications/$id.desktop out
    out=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $out ]] ||
        fail "desktop-file-validate: $out"
    [[ $(desktop_key "$desktop" Exec) == "pindle %f" ]] || fail "Exec is $(desktop_key "$desktop" Exec)"
    [[ $(desktop_key "$desktop" Icon) == "$id" ]] || fail "Icon is $(desktop_key "$desktop" Icon)"
    [[ $(desktop_key "$desktop" Name) == Pindle ]] || fail "Name is $(desktop_key "$desktop" Name)"
    [[ -n $(desktop_key "$desktop" 'Name\[zh_CN\]') ]] || fail "no Name[zh_CN]"
    [[ -n $(desktop_key "$desktop" Comment) ]] || fail "no Comment"
    [[ $(desktop_key "$desktop" Categories) == "Graphics;RasterGraphics;2DGraphics;" ]] ||
        fail "Categories is $(desktop_key "$desktop" Categories)"
    local type
    for type in image/bmp image/jpeg image/vnd.microsoft.icon image/wmf image/emf image/png \
        image/gif image/webp image/tiff image/heic image/heif image/avif; do
        [[ ";$(desktop_key "$desktop" MimeType)" == *";$type;"* ]] || fail "MimeType lacks $type"
    done

    # The AppStream file: valid on its own and with the desktop entry beside it, with the
    # same id.
    local metainfo=$share/metainfo/$id.metainfo.xml
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
    grep -qE '^ *[EW]:' <<<"$out" && fail "appstreamcli validate: $out"
    out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
    grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the AppStream file does not launch $id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version"

    grep -q '<project_license>GPL-2.0-or-later</project_license>' "$metainfo" ||
        fail "the AppStream file does not give the project's licence"

    # The copyright file in Debian's machine-readable format: every licence a Files
    # paragraph names has a paragraph of its own with its text.
    local copyright=$share/doc/pindle/copyright
    if [[ ! -s $copyright ]]; then
        fail "share/doc/pindle/copyright is missing or empty"
    else
        [[ $(head -1 "$copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
            fail "the copyright file is not in the machine-readable format"
        out=$(awk -v RS= -F '\n' '
            $1 ~ /^Files:/ { for (i = 1; i <= NF; ++i) if ($i ~ /^License:/) used[substr($i, 10)] = 1 }
            $1 ~ /^License:/ && NF > 1 { given[substr($1, 10)] = 1 }
            END { for (l in used) if (!(l in given)) print l }' "$copyright")
        [[ -z $out ]] || fail "the copyright file names licences without their text: $out"
        grep -qx 'Files: \*' "$copyright" && grep -qx 'License: GPL-2.0-or-later' "$copyright" ||
            fail "the copyright file does not give our code's licence"
        grep -qx 'Files: resources/models/\*' "$copyright" || fail "the copyright file lacks the face networks"
    fi
    # The metafile helper links the GPL-2-only libemf2svg: nothing whose terms GPL-2 does not
    # allow (LGPL-3 libheif and libde265, Apache-2.0 OpenCV; FFmpeg, GPL-3 in Debian's
    # libavcodec-extra flavour) may be linked with it.
    local needed
    needed=$(readelf -d "$root/libexec/pindle/pindle-metafile" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [[ -n $needed ]] || fail "readelf read no libraries of pindle-metafile"
    for f in libheif libde265 libopencv libavcodec libavformat; do
        grep -q "^$f" <<<"$needed" && fail "pindle-metafile links $(grep "^$f" <<<"$needed" | tr '\n' ' ')"
    done

    # The manual pages render without a warning; pindle-batch's shows every operation the
    # tool knows, with its arguments.
    local page text
    for page in pindle pindle-batch; do
        text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1" 2>"$work/man.err")
        [[ $? == 0 && ! -s $work/man.err ]] || fail "man $page: $(cat "$work/man.err")"
        for f in NAME SYNOPSIS --help --version; do
            grep -qe "$f" <<<"$text" || fail "man $page lacks $f"
        done
        [[ $page == pindle-batch ]] && batch_page=$text
    done
    local operations
    operations=$("$root/bin/pindle-batch" --help | sed -nE 's/^  ([a-z]+(:[A-Z,]+)?) .*/\1/p')
    grep -qx 'bulge:CX,CY,R,H' <<<"$operations" || fail "no operations read from pindle-batch --help"
    local op
    for op in $operations; do
        grep -qF -- "$op" <<<"$batch_page" || fail "man pindle-batch lacks $op"
    done

    # Both programs run from the installed place: versions, the help pages found under
    # share/, a conversion there and back, and the window program staying up.
    [[ $(env -u DISPLAY "$root/bin/pindle-batch" --version) == "pindle-batch $version" ]] ||
        fail "pindle-batch --version: $("$root/bin/pindle-batch" --version 2>&1)"
    [[ $(env -u DISPLAY -u QT_QPA_PLATFORM "$root/bin/pindle" --version) == "pindle $version" ]] ||
        fail "pindle --version: $("$root/bin/pindle" --version 2>&1)"
    out=$(env -u DISPLAY -u QT_QPA_PLATFORM "$root/bin/pindle" --help)
    grep -qxF "Help pages: $share/pindle/help/index.html" <<<"$out" ||
        fail "pindle --help does not find the installed pages: $out"
    local batch=$root/bin/pindle-batch
    if "$batch" "$source/resources/sample.png" "$work/a.bmp" && "$batch" "$work/a.bmp" "$work/b.png" &&
        "$batch" "$work/b.png" "$work/c.bmp"; then
        cmp -s "$work/a.bmp" "$work/c.bmp" || fail "BMP -> PNG -> BMP changed the picture"
    else
        fail "the installed pindle-batch cannot convert"
    fi
    # The face networks found under share/: the sample picture's face.
    out=$("$batch" --faces "$source/resources/sample.png" 2>&1)
    grep -q '"right_eye":' <<<"$out" || fail "the installed pindle-batch finds no face: $out"
    QT_QPA_PLATFORM=offscreen timeout 3 "$root/bin/pindle" >/dev/null 2>&1
    local status=$?
    [[ $status == 124 ]] || fail "the installed pindle ended with status $status at start"
}

check_prefix /usr 1
check_prefix /opt/pindle 2
((failures == 0)) && echo "install layout: all checks passed"
((failures == 0))
