/** The toast of a load that failed. */
export const networkErrorText = '网络开小差了，稍后再试';
