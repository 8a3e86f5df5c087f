#!/bin/sh
# Makes everything the updater tests serve, in directory $1: a test CA and a
# certificate for 127.0.0.1, two minisign key pairs, a package with good and
# bad signatures, a 24 MiB package with its signature, and the HTTP
# responses the test servers send as they are. A release's signature carries
# the trusted comment "morvane {version} {platform}", as the release steps
# write it.
set -eu
cd "$1"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=Morvane test CA" \
  -keyout ca.key -out ca.pem >/dev/null 2>&1
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=127.0.0.1" \
  -keyout server.key -out server.csr >/dev/null 2>&1
printf 'subjectAltName=IP:127.0.0.1\n' > san.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile san.ext -out server.pem >/dev/null 2>&1

minisign -G -W -p a.pub -s a.key >/dev/null
minisign -G -W -p b.pub -s b.key >/dev/null

printf '#!/bin/sh\necho "new version" > "$1"\n' > package
printf '#!/bin/sh\necho "tampered" > "$1"\n' > tampered
minisign -S -s a.key -m package -x package.minisig -t "morvane 0.2.0 linux-x86_64" >/dev/null
# The same key's signatures for other releases, another platform, no release.
minisign -S -s a.key -m package -x package.old.minisig -t "morvane 0.0.1 linux-x86_64" >/dev/null
minisign -S -s a.key -m package -x package.windows.minisig -t "morvane 0.2.0 windows-x86_64" >/dev/null
minisign -S -s a.key -m package -x package.plain.minisig >/dev/null
minisign -S -l -s a.key -m package -x package.legacy.minisig -t "morvane 0.2.0 linux-x86_64" >/dev/null
minisign -S -s b.key -m package -x package.otherkey.minisig -t "morvane 0.2.0 linux-x86_64" >/dev/null
{ printf '#!/bin/sh\necho "big version" > "$1"\nexit 0\n'; head -c 25165824 /dev/zero; } > big
minisign -S -s a.key -m big -x big.minisig -t "morvane 0.2.0 linux-x86_64" >/dev/null

b64() { base64 -w0 "$1"; }
respond() {  # respond NAME BODY_FILE [DECLARED_LENGTH]
  len=${3:-$(wc -c < "$2")}
  { printf 'HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: %s\r\n\r\n' "$len"
    cat "$2"; } > "$1"
}
respond pkg package
respond pkg-big big
respond pkg-tampered tampered
head -c 10 package > package.short
respond pkg-short package.short "$(wc -c < package)"
printf 'not json' > broken.json
respond broken broken.json
b64 a.pub > a.pub.b64
b64 b.pub > b.pub.b64
