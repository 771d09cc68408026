// A second, independent implementation of the sealed-blob format: HChaCha20 written here and
// ChaCha20-Poly1305 from Node's OpenSSL. Usage:
//   node independent_seal.mjs <key hex> <magic> <project|clip|sprite:ID> <open|seal> <data hex>
// prints the plaintext (open) or a fresh blob (seal) as hex; exits 1 when a blob does not open.
import crypto from 'node:crypto';

const [keyHex, magic, purposeSpec, mode, dataHex] = process.argv.slice(2);
const key = Buffer.from(keyHex, 'hex');
const data = Buffer.from(dataHex ?? '', 'hex');

function purposeBytes(spec) {
  if (spec.startsWith('sprite:')) {
    const id = Buffer.alloc(4);
    id.writeUInt32LE(Number(spec.slice(7)));
    return id;
  }
  return Buffer.from(spec, 'ascii');
}

function hchacha20(key, nonce16) {
  const s = new Uint32Array(16);
  s.set([0x61707865, 0x3320646e, 0x79622d32, 0x6b206574]);
  for (let i = 0; i < 8; i++) s[4 + i] = key.readUInt32LE(4 * i);
  for (let i = 0; i < 4; i++) s[12 + i] = nonce16.readUInt32LE(4 * i);
  const rotl = (v, n) => (v << n) | (v >>> (32 - n));
  const qr = (a, b, c, d) => {
    s[a] += s[b]; s[d] = rotl(s[d] ^ s[a], 16);
    s[c] += s[d]; s[b] = rotl(s[b] ^ s[c], 12);
    s[a] += s[b]; s[d] = rotl(s[d] ^ s[a], 8);
    s[c] += s[d]; s[b] = rotl(s[b] ^ s[c], 7);
  };
  for (let i = 0; i < 10; i++) {
    qr(0, 4, 8, 12); qr(1, 5, 9, 13); qr(2, 6, 10, 14); qr(3, 7, 11, 15);
    qr(0, 5, 10, 15); qr(1, 6, 11, 12); qr(2, 7, 8, 13); qr(3, 4, 9, 14);
  }
  const out = Buffer.alloc(32);
  [0, 1, 2, 3, 12, 13, 14, 15].forEach((w, i) => out.writeUInt32LE(s[w], 4 * i));
  return out;
}

const header = Buffer.concat([Buffer.from(magic, 'latin1'), Buffer.from([1])]);
const ad = Buffer.concat([header, purposeBytes(purposeSpec)]);

function cipherFor(nonce, decrypt) {
  const subkey = hchacha20(key, nonce.subarray(0, 16));
  const iv = Buffer.concat([Buffer.alloc(4), nonce.subarray(16, 24)]);
  const make = decrypt ? crypto.createDecipheriv : crypto.createCipheriv;
  return make('chacha20-poly1305', subkey, iv, { authTagLength: 16 });
}

if (mode === 'seal') {
  const nonce = crypto.randomBytes(24);
  const cipher = cipherFor(nonce, false);
  cipher.setAAD(ad, { plaintextLength: data.length });
  const body = Buffer.concat([cipher.update(data), cipher.final()]);
  process.stdout.write(Buffer.concat([header, nonce, body, cipher.getAuthTag()]).toString('hex'));
} else {
  if (data.length < 45 || !data.subarray(0, 5).equals(header)) process.exit(1);
  const nonce = data.subarray(5, 29);
  const decipher = cipherFor(nonce, true);
  decipher.setAAD(ad, { plaintextLength: data.length - 45 });
  decipher.setAuthTag(data.subarray(data.length - 16));
  try {
    const plain = Buffer.concat([decipher.update(data.subarray(29, data.length - 16)), decipher.final()]);
    process.stdout.write(plain.toString('hex'));
  } catch {
    process.exit(1);
  }
}
