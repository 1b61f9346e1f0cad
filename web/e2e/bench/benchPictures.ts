import { execFileSync } from 'node:child_process';
import path from 'node:path';

/** A noisy JPEG (24 megapixels unless told) with EXIF, GPS, XMP and a comment, made by ImageMagick and exiftool. */
export function bigJpeg(dir: string, width = 6000, height = 4000): string {
    const file = path.join(dir, `big-${width}x${height}.jpg`);
    execFileSync('convert', ['-size', `${width}x${height}`, 'gradient:#3366ff-#f5c16c', '-attenuate', '1', '+noise', 'Gaussian', '-quality', '85', file]);
    execFileSync('exiftool', ['-q', '-overwrite_original', '-Make=Kavrin', '-GPSLatitude=31.2', '-XMP-dc:Title=x', '-Comment=c', file]);
    return file;
}
