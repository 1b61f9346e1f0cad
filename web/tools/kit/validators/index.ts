export { formatJson, jsonErrorText, minifyJson, parseJsonInput } from './json';
export {
    base64Decode,
    base64Encode,
    base64ToBytes,
    base64UrlDecode,
    looksLikeBase64,
} from './base64';
export { decodeJwt, looksLikeJwt } from './jwt';
export {
    epochSecondsToLocal,
    looksLikeTimestampOrDate,
    parseDateInput,
    parseTimestamp,
    type MomentFields,
} from './time';
export { looksLikeUrlOrEncoded, urlDecode, urlEncode, type UrlEncodeMode } from './url';
