// Signs a firmware image in place with Node's own Ed25519, independent of the program's library:
// node sign_image.mjs <test-key.json> <image> <signature offset>
import crypto from 'node:crypto';
import fs from 'node:fs';

const [keyFile, imagePath, offsetText] = process.argv.slice(2);
const seed = Buffer.from(JSON.parse(fs.readFileSync(keyFile, 'utf8')).seedHex, 'hex');
const pkcs8Prefix = Buffer.from('302e020100300506032b657004220420', 'hex');
const key = crypto.createPrivateKey({ key: Buffer.concat([pkcs8Prefix, seed]), format: 'der', type: 'pkcs8' });
const image = fs.readFileSync(imagePath);
const offset = Number(offsetText);
image.fill(0, offset, offset + 64);
crypto.sign(null, image, key).copy(image, offset);
fs.writeFileSync(imagePath, image);
