// Clip texts sealed outside the program, the way a build with the given key material seals
// them: the key derived with BLAKE3 by Debian's b3sum, the envelope sealed with XChaCha20-Poly1305
// by Debian's libsodium (through Python's ctypes). With this build's own material the program
// opens such a clip, which shows that the format here is the program's; with any other material
// it stands for a clip copied in a build with other settings.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const buildSettings = JSON.parse(readFileSync(join(repo, 'config', 'settings.json'), 'utf8'));

const sealScript = `
import base64, ctypes, os, sys
sodium = ctypes.CDLL('libsodium.so.23')
if sodium.sodium_init() < 0: sys.exit('libsodium did not start')
key, magic, text = bytes.fromhex(sys.argv[1]), sys.argv[2].encode(), sys.stdin.buffer.read()
head = magic + b'\\x01'
nonce = os.urandom(24)
out = ctypes.create_string_buffer(len(text) + 16)
size = ctypes.c_ulonglong()
ad = head + b'clip'
sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(out, ctypes.byref(size), text, ctypes.c_ulonglong(len(text)),
    ad, ctypes.c_ulonglong(len(ad)), None, nonce, key)
sys.stdout.write('NMBR1:' + base64.b64encode(head + nonce + out.raw[:size.value]).decode())
`;

function run(command, args, input) {
  const r = spawnSync(command, args, { input, encoding: 'buffer' });
  if (r.status !== 0) throw new Error(`${command} failed: ${r.error ?? r.stderr.toString()}`);
  return r.stdout.toString().trim();
}

/** The clip text of `envelope` sealed under the key that `materialHex` derives. */
export function sealClipWith(materialHex, envelope) {
  const key = run('b3sum', ['--derive-key', buildSettings.sealKeyContext, '--no-names'], Buffer.from(materialHex, 'hex'));
  return run('python3', ['-c', sealScript, key, buildSettings.sealMagic], Buffer.from(JSON.stringify(envelope), 'utf8'));
}
