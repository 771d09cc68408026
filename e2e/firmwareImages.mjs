// Firmware images for the end-to-end tests: 8 MiB of patterned bytes with this build's signature
// block and an optional sprite pack, signed by tests/firmware/data/sign_image.mjs with the test
// key (which test builds verify against) or with a key of its own.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const settings = JSON.parse(readFileSync(join(repo, 'config', 'settings.json'), 'utf8'));
const testKeyFile = join(repo, 'tests', 'firmware', 'data', 'test-key.json');
const signer = join(repo, 'tests', 'firmware', 'data', 'sign_image.mjs');

export const IMAGE_SIZE = 0x800000;
const BLOCK = Number(settings.firmwareBlockOffset);
const SIGNATURE = Number(settings.firmwareSignatureOffset);

/** Where the project's built-in firmware profile looks for the sprite pack. */
export const PACK = { base: 0x80000, sizeTable: 0x7c000, count: 613 };

/**
 * An unsigned image. `sprites` (a function of the sprite index answering { width, height, pixel })
 * fills a pack of PACK.count sprites, every pixel of sprite i the RGB565 value `pixel`.
 */
export function unsignedImage({ binVersion = [1, 2, 0], minAppVersion = [0, 1, 1], sprites } = {}) {
  const image = Buffer.alloc(IMAGE_SIZE);
  let x = 0x12345678;
  for (let i = 0; i < IMAGE_SIZE; i++) {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    image[i] = x >>> 24;
  }
  image.write(settings.firmwareBlockMagic, BLOCK, 'latin1');
  image.writeUInt16LE(1, BLOCK + 8);
  image.writeUInt16LE(1, BLOCK + 10);
  [...binVersion, ...minAppVersion].forEach((v, i) => image.writeUInt16LE(v, BLOCK + 12 + 2 * i));
  image.fill(0, BLOCK + 24, BLOCK + 24 + settings.firmwareZeroRunLength);
  if (sprites) {
    let at = PACK.base + 4 * PACK.count;
    for (let i = 0; i < PACK.count; i++) {
      const { width, height, pixel } = sprites(i);
      image.writeUInt16LE(width, PACK.sizeTable + 4 * i);
      image.writeUInt16LE(height, PACK.sizeTable + 4 * i + 2);
      image.writeInt32LE(at - PACK.base, PACK.base + 4 * i);
      for (let p = 0; p < width * height; p++) image.writeUInt16LE(pixel, at + 2 * p);
      at += 2 * width * height;
    }
  }
  return image;
}

/** Writes the image and signs it in place; `foreignKey` signs with a fresh key the program does not know. */
export async function writeSignedImage(path, image, { foreignKey = false } = {}) {
  await writeFile(path, image);
  let keyFile = testKeyFile;
  if (foreignKey) {
    keyFile = `${path}.key.json`;
    await writeFile(keyFile, JSON.stringify({ seedHex: randomBytes(32).toString('hex') }));
  }
  execFileSync(process.execPath, [signer, keyFile, path, String(SIGNATURE)]);
  return path;
}
